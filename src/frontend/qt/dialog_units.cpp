#include "frontend/qt/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace varnholt {
namespace {

constexpr int kScreenDpi = 96;
// Where "宋体" is missing (any Linux desktop), a face that also has the CJK characters.
constexpr const char* kCjkFallbacks[] = {"SimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC"};

int MulDiv(int value, int numerator, int denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QString FamilyOrFallback(std::string_view name) {
    const QString family = Text(name);
    if (QFontDatabase::hasFamily(family)) {
        return family;
    }
    for (const char* fallback : kCjkFallbacks) {
        if (QFontDatabase::hasFamily(fallback)) {
            return fallback;
        }
    }
    return family;  // fontconfig picks the nearest face it has
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect PixelRect(const DialogRect& rect, DialogBaseUnits units) {
    return QRect(MulDiv(rect.left, units.x, 4), MulDiv(rect.top, units.y, 8),
                 MulDiv(rect.width, units.x, 4), MulDiv(rect.height, units.y, 8));
}

QFont FormFont() {
    const FormDescription& form = UpgradeForm();
    QFont font(FamilyOrFallback(form.fontName));
    font.setPixelSize(MulDiv(form.fontPoints, kScreenDpi, 72));
    return font;
}

QFont HeadingFont() {
    const FormDescription& form = UpgradeForm();
    // A Latin face: where it is missing, fontconfig's substitute (Liberation Sans for Arial) keeps
    // its metrics, which a CJK face would not.
    QFont font(Text(form.headingFontName));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(form.headingFontWeight >= 700 ? QFont::Bold : QFont::Normal);
    // The height is the cell's, leading included; Qt sizes the em, so shrink until it fits.
    int size = form.headingFontHeight;
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > form.headingFontHeight) {
        font.setPixelSize(--size);
    }
    return font;
}

}  // namespace varnholt
