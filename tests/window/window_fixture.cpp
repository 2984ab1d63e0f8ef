#include "window_fixture.h"

#include <cstdlib>
#include <fstream>

#include "platform/utf8_path.h"
#include "platform/win32/wide_text.h"
#include "support/image_set_resources.h"
#include "support/small_image_set.h"

namespace varnholt {

namespace {

// The window class that Windows gives its dialog boxes, message boxes among them.
constexpr wchar_t kBoxClass[] = L"#32770";

}  // namespace

// AddModem comes last so that it receives the finished configuration.
WindowFixture::WindowFixture(sim::StartIn startIn) {
    const std::filesystem::path images = temp_.Path() / "images";
    WriteSmallImageSet(images);
    AddImageSetResources(resources_, images);
    std::filesystem::create_directories(programFolder_);
    modemConfig_.imageSet = installFolder_;
    modemConfig_.renumberOnRestart = true;
    modemConfig_.startIn = startIn;
    modem_.emplace(bus_.AddModem(modemConfig_));
}

// The thread uses members of this fixture, and destroying a joinable std::thread terminates the
// process, so it must be joined here. A test that never started the window, or has closed it
// already, has nothing to join.
WindowFixture::~WindowFixture() {
    if (ui_.joinable()) {
        CloseWindow();
    }
}

bool WindowFixture::OpenWindow() {
    StartWindow();
    return AwaitOpened();
}

void WindowFixture::StartWindow() {
    ui_ = std::thread([this] { RunUiThread(); });
}

bool WindowFixture::AwaitOpened() {
    std::unique_lock lock(mutex_);
    // The predicate also covers an Open that returned before this wait began, and spurious
    // wake-ups.
    changed_.wait(lock, [this] { return opened_; });
    return openResult_;
}

void WindowFixture::RunUiThread() {
    const std::string program = Utf8FromPath(programFolder_) + "\\";
    OperatorWindow window(
        GetModuleHandleW(nullptr),
        WindowServices{clock_, bus_.RegistryView(), ports_, serviceCode_, exit_, instances_, files_,
                       resources_, libraries_, localTime_,
                       InstallLayout{{Utf8FromPath(installFolder_)}, "ResetUSB.dll"}, program,
                       Utf8FromPath(temp_.Path()), "USB\\Vid_05c6&Pid_2000", layout_});
    std::string refused;
    const bool opened = window.Open(
        [&](Application& application, MessageBoxes&) {
            std::string refusal = application.NewDocument(program, program);
            if (refusal.empty() && changeDocument_) {
                changeDocument_(application.Doc());
            }
            return refusal;
        },
        refused);
    {
        std::lock_guard lock(mutex_);
        opened_ = true;
        openResult_ = opened;
        frame_ = window.Frame();
        form_ = window.FormWindow();
    }
    changed_.notify_all();
    if (opened) {
        window.Run();
    }
}

void WindowFixture::CloseWindow() {
    if (IsWindow(frame_)) {
        // Posted and not sent: a send would block this thread while the close question is open,
        // and nobody could answer it.
        PostMessageW(frame_, WM_CLOSE, 0, 0);
        // A busy line asks first.
        WaitUntil([&] {
            if (const std::optional<OpenBox> box = FindBox(); box && box->caption == "Varning") {
                Answer(*box, IDYES);
            }
            return !IsWindow(frame_);
        });
    }
    // After a refused Open there is no frame to close and the thread ends by itself, so the join
    // alone is enough.
    ui_.join();
}

// Reads at most 1,023 characters. For a window of another thread in this process the call sends
// WM_GETTEXT, so that thread must be handling messages.
std::string WindowFixture::TextOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return Utf8FromWide(text);
}

bool WindowFixture::WaitUntil(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout) {
    // The deadline is in real time, not virtual time. The condition is tested before the deadline,
    // so it is tried at least once even with a zero time-out.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::optional<OpenBox> WindowFixture::FindBox() {
    struct Search {
        std::optional<OpenBox> found;
    } search;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t className[64] = {};
            GetClassNameW(window, className, static_cast<int>(std::size(className)));
            // EnumWindows passes the top-level windows of the whole desktop, so other programs'
            // dialogs and hidden ones are skipped.
            if (process != GetCurrentProcessId() || std::wstring(className) != kBoxClass ||
                !IsWindowVisible(window)) {
                return TRUE;
            }
            OpenBox box{window, TextOf(window), ""};
            // The box's text is its one static control that holds text.
            for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t childClass[64] = {};
                GetClassNameW(child, childClass, static_cast<int>(std::size(childClass)));
                if (_wcsicmp(childClass, L"Static") == 0 && !TextOf(child).empty()) {
                    box.text = TextOf(child);
                }
            }
            reinterpret_cast<Search*>(context)->found = box;
            // FALSE ends the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::optional<OpenBox> WindowFixture::AwaitBox(std::chrono::milliseconds timeout) {
    std::optional<OpenBox> box;
    WaitUntil([&] { return (box = FindBox()).has_value(); }, timeout);
    return box;
}

void WindowFixture::Answer(const OpenBox& box, int button) {
    // The message a dialog gets from its own button when it is pressed. Posting it returns at
    // once, and the wait below then watches the box go.
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, button)));
    WaitUntil([&] { return !IsWindow(box.window); });
}

void WindowFixture::Screenshot(const std::string& name) {
    const char* folder = std::getenv("VARNHOLT_SCREENSHOTS");
    if (folder == nullptr) {
        return;
    }
    // This thread takes part in the virtual clock until Leave below, so any new early return in
    // between must call Leave too.
    clock_.Join();
    clock_.Attach();
    Sleep(500);  // real time for the UI thread to paint what it was last told
    RECT area{};
    GetWindowRect(frame_, &area);
    if (const std::optional<OpenBox> box = FindBox()) {
        RECT boxArea{};
        GetWindowRect(box->window, &boxArea);
        UnionRect(&area, &area, &boxArea);
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFO info{};
    // A positive height stores the rows bottom-up, as a BMP file does, so the pixels can be
    // written out unchanged.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    // Rows are padded to a multiple of 4 bytes: a width of 101 gives 303 bytes of pixels and a
    // stride of 304.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t size = stride * static_cast<uint32_t>(height);
    const BITMAPFILEHEADER header{
        0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0,
        0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::ofstream out(std::filesystem::path(folder) / (name + ".bmp"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), size);
    // Frees the memory that bits points to, so it must follow the write; the bitmap was taken out
    // of the memory DC earlier because a selected one cannot be deleted.
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    clock_.Leave();
}

// Records the code and returns, so the test process lives on. The lock is needed because Exits
// reads the list from the test's thread.
void WindowFixture::RecordingExit::Exit(int exitCode, const std::string&) {
    std::lock_guard lock(mutex);
    codes.push_back(exitCode);
}

std::vector<int> WindowFixture::Exits() {
    std::lock_guard lock(exit_.mutex);
    return exit_.codes;
}

}  // namespace varnholt
