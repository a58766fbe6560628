// The "StatsGame" record as the statistics read it from the preferences: whatever is stored, no counter
// comes out negative, and the record saved back reads the same counters again.
#include "platform/log.h"
#include "platform/prefs.h"
#include "storage/stats_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using storage::StatsSettings;
    using storage::StatsType;
    static const bool ready = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        platform::Prefs::Open({});
        return true;
    }();
    (void)ready;
    platform::Prefs::DeleteAll();
    platform::Prefs::SetString(StatsSettings::kStatsKey, std::string(reinterpret_cast<const char*>(data), size));
    StatsSettings first;
    first.Load();
    for (int type = 0; type <= static_cast<int>(StatsType::totalTimePlayed); ++type)
        for (int32_t value : first.Get(static_cast<StatsType>(type)))
            if (value < 0) __builtin_trap();
    first.Save();
    StatsSettings second;
    second.Load();
    for (int type = 0; type <= static_cast<int>(StatsType::totalTimePlayed); ++type)
        if (first.Get(static_cast<StatsType>(type)) != second.Get(static_cast<StatsType>(type))) __builtin_trap();
    return 0;
}
