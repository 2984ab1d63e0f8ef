#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace varnholt {

// Sets the variables for the test's time and puts the earlier values back afterwards.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* earlier = std::getenv(name.c_str());
            saved_[name] = earlier ? std::optional<std::string>(earlier) : std::nullopt;
            Set(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            Set(name, value);
        }
    }

  private:
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace varnholt
