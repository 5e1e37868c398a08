#pragma once

namespace quor::ProjectInfo
{

// The project settings compiled into the program: who makes it, its name and its version. The
// application-data folder, the debug log and the plug-in's identity read them.
constexpr const char* companyName = "Quendrivale";
constexpr const char* productName = "Tavoranth";
constexpr const char* productVersion = "1.0.0";

} // namespace quor::ProjectInfo
