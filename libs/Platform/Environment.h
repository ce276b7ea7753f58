// The process's environment variables, which a few settings read (POSIXLY_CORRECT, the language).
#pragma once

#include <optional>
#include <string>

namespace Kvetra::Platform {

// The value of the environment variable, or nothing when it is not set (an empty value is set).
std::optional<std::wstring> EnvironmentVariable(const std::wstring& name);

}  // namespace Kvetra::Platform
