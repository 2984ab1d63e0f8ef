#pragma once

#include <filesystem>

#include "platform/single_instance.h"

namespace varnholt {

// A lock file named after the token in the state folder, held with flock while the process runs.
class PosixSingleInstance : public SingleInstance {
  public:
    explicit PosixSingleInstance(std::filesystem::path folder);
    std::unique_ptr<InstanceToken> Claim(const std::string& name) override;

  private:
    std::filesystem::path folder_;
};

}  // namespace varnholt
