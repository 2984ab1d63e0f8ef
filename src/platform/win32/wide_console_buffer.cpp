#include "platform/win32/wide_console_buffer.h"

#include "platform/win32/wide_text.h"

namespace varnholt {
namespace {

// The length of the bytes that make whole UTF-8 characters: the bytes of a character that is not
// yet complete at the end wait for the rest.
size_t WholeCharactersEnd(const std::string& bytes) {
    size_t lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 4) {
        --lead;
        const auto byte = static_cast<unsigned char>(bytes[lead]);
        if ((byte & 0xC0) != 0x80) {
            const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return lead + length > bytes.size() ? lead : bytes.size();
        }
    }
    return bytes.size();  // no lead byte: not UTF-8, handed on as it is
}

}  // namespace

WideConsoleBuffer::WideConsoleBuffer(Writer writer) : writer_(std::move(writer)) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

WideConsoleBuffer::~WideConsoleBuffer() {
    sync();
}

WideConsoleBuffer::int_type WideConsoleBuffer::overflow(int_type byte) {
    HandOn();
    if (!traits_type::eq_int_type(byte, traits_type::eof())) {
        pending_.push_back(traits_type::to_char_type(byte));
    }
    return traits_type::not_eof(byte);
}

int WideConsoleBuffer::sync() {
    HandOn();
    return 0;
}

void WideConsoleBuffer::HandOn() {
    pending_.append(pbase(), pptr());
    setp(buffer_, buffer_ + sizeof buffer_);
    const size_t end = WholeCharactersEnd(pending_);
    if (end > 0) {
        writer_(WideFromUtf8(std::string_view(pending_).substr(0, end)));
        pending_.erase(0, end);
    }
}

}  // namespace varnholt
