#include "worker/line_context.h"

#include <utility>

#include "worker/workbench.h"

namespace varnholt {

LineContext::LineContext(Workbench& bench, int line, std::unique_ptr<PhoneLink> link,
                         std::unique_ptr<AtChannel> at)
    : bench_(bench), line_(line), link_(std::move(link)), at_(std::move(at)) {}

void LineContext::Wait(uint32_t ms) {
    bench_.TheClock().Sleep(ms);
}

// The record stays a plain struct of the document file; its port numbers are the only fields
// that a search thread writes while the view reads them.
int32_t LineContext::DiagPort() const {
    return std::atomic_ref(const_cast<int32_t&>(record_.diagPort)).load();
}

void LineContext::SetDiagPort(int32_t port) {
    std::atomic_ref(record_.diagPort).store(port);
}

int32_t LineContext::DataPort() const {
    return std::atomic_ref(const_cast<int32_t&>(record_.dataPort)).load();
}

void LineContext::SetDataPort(int32_t port) {
    std::atomic_ref(record_.dataPort).store(port);
}

PhoneState LineContext::GetPhoneState() const {
    std::lock_guard lock(phoneMutex_);
    return phoneState_;
}

std::string LineContext::PhoneText() const {
    std::lock_guard lock(phoneMutex_);
    return phoneText_;
}

void LineContext::SetPhoneState(PhoneState state) {
    std::lock_guard lock(phoneMutex_);
    phoneState_ = state;
}

void LineContext::SetPhone(PhoneState state, const std::string& text) {
    std::lock_guard lock(phoneMutex_);
    phoneState_ = state;
    phoneText_ = text;
}

}  // namespace varnholt
