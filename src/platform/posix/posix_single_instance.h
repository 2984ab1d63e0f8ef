#pragma once

#include <filesystem>
#include <vector>

#include "platform/single_instance.h"

namespace varnholt {

// A lock file named after the token in each of the folders that one instance at a time may use
// (the state folder with the port links, the data folder with the install folder and the NV
// backups), held with flock while the process runs: two instances that share any of them do not
// both run.
class PosixSingleInstance : public SingleInstance {
  public:
    explicit PosixSingleInstance(std::vector<std::filesystem::path> folders);
    std::unique_ptr<InstanceToken> Claim(const std::string& name, std::string& failure) override;

  private:
    std::vector<std::filesystem::path> folders_;
};

}  // namespace varnholt
