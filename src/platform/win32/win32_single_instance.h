#pragma once

#include "platform/single_instance.h"

namespace varnholt {

// A named mutex; a second process sees that the name already existed.
class Win32SingleInstance : public SingleInstance {
  public:
    std::unique_ptr<InstanceToken> Claim(const std::string& name, std::string& failure) override;
};

}  // namespace varnholt
