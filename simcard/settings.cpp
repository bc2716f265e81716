/*
 * Turns environment variables into one SimSettings, with defaults for unset ones, and ends the
 * program at the first malformed value. ReadSimSettings runs the helpers in turn; each gets its
 * text through Setting, and a number is taken only if the whole text parses. The flash size is
 * settled before the bad cell's address, which it bounds.
 */
#include "settings.h"


#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// An empty variable counts as unset, so it gives the default.
const char* Setting(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

bool ParseDecimal(std::string_view text, std::int64_t& value)
{
    // from_chars reads a minus sign into a signed type, so without the sign check a typed -1 would
    // pass as Forever.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// A whole decimal number, or the word that means for ever.
std::int64_t CountSetting(const char* name, std::int64_t fallback, std::string_view foreverWord)
{
    const char* text = Setting(name);
    if (!text)
        return fallback;
    if (text == foreverWord)
        return Forever;
    std::int64_t value = 0;
    if (!ParseDecimal(text, value))
        SimFailure(std::string(name) + " must be a whole number or \"" + std::string(foreverWord) + "\", not \"" + text + "\"");
    return value;
}

std::uint32_t HexSetting(const char* name, std::uint32_t fallback, std::size_t digits, std::uint32_t max)
{
    const char* text = Setting(name);
    if (!text)
        return fallback;
    std::string_view view(text);
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value, 16);
    // Leading zeros count towards the length: "010" is refused for a two-digit setting though its
    // value fits. A 0x prefix fails too, as parsing stops at the x.
    if (error != std::errc() || end != view.data() + view.size() || view.size() > digits || value > max)
        SimFailure(std::string(name) + " must be at most " + std::to_string(digits) + " hex digits, not \"" + text + "\"");
    return value;
}

// Eight hex counts of up to eight digits, comma-separated, channel 0 first.
std::optional<ChannelCounts> CountsSetting()
{
    const char* text = Setting("RT72SIM_COUNTS");
    if (!text)
        return std::nullopt;
    ChannelCounts counts;
    std::string_view rest(text);
    for (std::size_t channel = 0; channel < counts.size(); ++channel) {
        std::string_view field = rest.substr(0, rest.find(','));
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), counts[channel], 16);
        bool last = channel + 1 == counts.size();
        bool commaFollows = field.size() < rest.size();
        // A comma must follow each field but the eighth. With "1,2" the second field has no comma
        // after it and is not the last, so both flags are false and the list is refused; a comma
        // after the eighth makes both true.
        if (error != std::errc() || end != field.data() + field.size() || field.size() > 8 || commaFollows == last)
            SimFailure(std::string("RT72SIM_COUNTS must be eight hex values of up to 8 digits, comma-separated, ") +
                       "channel 0 first, not \"" + text + "\"");
        rest.remove_prefix(field.size() + (commaFollows ? 1 : 0));
    }
    return counts;
}

std::string DefaultCardFile()
{
    std::string state;
    if (const char* xdg = Setting("XDG_STATE_HOME"))
        state = xdg;
    else if (const char* home = Setting("HOME"))
        state = std::string(home) + "/.local/state";
    else
        SimFailure("neither RT72SIM_CARD nor HOME is set, so there is no place for the card file");
    // A private folder: the card file is this user's alone.
    std::filesystem::path folder = std::filesystem::path(state) / "rt72sim";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return (folder / "card.flash").string();
}

} // namespace

void SimFailure(const std::string& message)
{
    std::fprintf(stderr, "rt72sim: %s\n", message.c_str());
    // This is exit rather than abort, so the handlers registered by TraceOpen and VcdOpen still
    // write out what is buffered.
    std::exit(2);
}

SimSettings ReadSimSettings()
{
    SimSettings settings;
    const char* card = Setting("RT72SIM_CARD");
    settings.CardFile = card ? card : DefaultCardFile();

    // The flash model wraps addresses with size - 1 as a mask, which works only for powers of two:
    // 98304 & 98303 leaves 65536, so that size is refused.
    std::int64_t bytes = 2 * 1024 * 1024;
    const char* bytesText = Setting("RT72SIM_FLASH_BYTES");
    // 24 address bits reach 16 MiB; a part smaller than 64 KiB is no 25-series flash.
    if ((bytesText && !ParseDecimal(bytesText, bytes)) || bytes < 65536 || bytes > 16 * 1024 * 1024 || (bytes & (bytes - 1)) != 0)
        SimFailure("RT72SIM_FLASH_BYTES must be a power of two from 65536 to 16777216");
    settings.FlashBytes = static_cast<std::uint32_t>(bytes);

    settings.Signature = static_cast<std::uint8_t>(HexSetting("RT72SIM_SIGNATURE", 0x10, 2, 0xFF));
    settings.BusyPolls = CountSetting("RT72SIM_BUSY_POLLS", 1, "stuck");
    settings.StuckAfter = CountSetting("RT72SIM_STUCK_AFTER", Forever, "never");
    // The limit keeps the address inside the cells: 2 MiB allows up to 1FFFFF.
    settings.BadCell = Setting("RT72SIM_BAD_CELL")
                           ? std::int64_t(HexSetting("RT72SIM_BAD_CELL", 0, 6, settings.FlashBytes - 1))
                           : std::int64_t(-1);
    settings.ConfigProbes = CountSetting("RT72SIM_CONFIG_PROBES", 3, "never");
    if (const char* trace = Setting("RT72SIM_TRACE"))
        settings.TraceFile = trace;
    if (const char* vcd = Setting("RT72SIM_VCD"))
        settings.VcdFile = vcd;
    // FFF0 is the highest base whose 16 ports still fit in 16 bits, ending at FFFF.
    settings.CardPort = static_cast<std::uint16_t>(HexSetting("RT72SIM_PORT", 0x300, 4, 0xFFF0));
    settings.Counts = CountsSetting();
    return settings;
}
