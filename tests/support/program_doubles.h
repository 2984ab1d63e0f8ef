#pragma once

#include <memory>
#include <string>

#include "platform/library_loader.h"
#include "platform/single_instance.h"

namespace varnholt {

// Every claim of the single-instance lock succeeds: the test is the only program there is.
class GrantingInstances : public SingleInstance {
  public:
    std::unique_ptr<InstanceToken> Claim(const std::string&, std::string&) override {
        return std::make_unique<InstanceToken>();
    }
};

// No system library is found, so the re-plug is never available.
class NoLibraries : public LibraryLoader {
  public:
    std::unique_ptr<LoadedLibrary> Load(const std::string&) override { return nullptr; }
};

}  // namespace varnholt
