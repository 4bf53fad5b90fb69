// "velmora history" and "velmora stats": the spin history and the statistics of a profile, read only.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/subcommand.h"
#include "platform/play_record.h"

namespace velmora {

// One spin as a line: "#12 2026-06-01 10:30:05 machine 1 bet 3 stops 1<>2<>7.5 win 30 ...".
std::string spinLine(const SpinRecord& spin);
// The reel ids as the game logs them: "1<>2<>7.5".
std::string stopsText(const std::array<int, 3>& stops);

using DataDirFn = std::function<std::optional<std::filesystem::path>()>;
std::unique_ptr<Subcommand> defineHistoryCommand(CLI::App& app, DataDirFn topDataDir);
std::unique_ptr<Subcommand> defineStatsCommand(CLI::App& app, DataDirFn topDataDir);

}  // namespace velmora
