#pragma once

#include <memory>
#include <string>

namespace varnholt {

// A machine-wide token held for the life of the process, so that a second start can tell.
class InstanceToken {
  public:
    virtual ~InstanceToken() = default;
};

class SingleInstance {
  public:
    virtual ~SingleInstance() = default;
    // The token, or nothing: when another process already holds one of this name, with
    // `failure` left empty, and otherwise with what failed in it (a lock that cannot be made).
    virtual std::unique_ptr<InstanceToken> Claim(const std::string& name, std::string& failure) = 0;
};

}  // namespace varnholt
