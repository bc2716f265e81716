// Makes a sample configuration file in the BIT format the loader reads: the
// header fields a to e, then configuration data that carries the sync word
// AA 99 55 66 the card's FPGA looks for, filled with repeatable pseudo-random
// words so that every page of the flash gets different bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Usage()
{
    std::fprintf(stderr,
                 "usage: mkbit OUTPUT [--design NAME] [--part NAME] [--date TEXT] [--time TEXT]\n"
                 "             [--config-bytes N] [--no-sync]\n"
                 "Writes a sample BIT file. N defaults to 169340; --no-sync leaves out the sync word,\n"
                 "so that a card's FPGA cannot configure from the file.\n");
    std::exit(2);
}

void PutField(std::vector<std::uint8_t>& out, char key, const std::string& text)
{
    // Text fields carry their terminating NUL, as the vendor's tools write them.
    std::size_t length = text.size() + 1;
    if (key)
        out.push_back(static_cast<std::uint8_t>(key));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        Usage();
    std::string output = argv[1];
    std::string design = "rt72_counters.ncd;UserID=0xFFFFFFFF";
    std::string part = "3s250evq100";
    std::string date = "2026/12/22";
    std::string time = "09:30:00";
    unsigned long configBytes = 169340;
    bool sync = true;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--no-sync") {
            sync = false;
            continue;
        }
        if (i + 1 >= argc)
            Usage();
        std::string value = argv[++i];
        if (option == "--design")
            design = value;
        else if (option == "--part")
            part = value;
        else if (option == "--date")
            date = value;
        else if (option == "--time")
            time = value;
        else if (option == "--config-bytes") {
            char* end = nullptr;
            configBytes = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || configBytes > 0xFFFFFFFFul)
                Usage();
        } else
            Usage();
    }

    std::vector<std::uint8_t> file = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    PutField(file, 'a', design);
    PutField(file, 'b', part);
    PutField(file, 'c', date);
    PutField(file, 'd', time);
    file.push_back('e');
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<std::uint8_t>(configBytes >> shift));

    // Dummy words, the sync word, then the body.
    std::vector<std::uint8_t> data(configBytes, 0xFF);
    const std::uint8_t syncWord[] = {0xAA, 0x99, 0x55, 0x66};
    std::size_t start = 0;
    if (sync && configBytes >= 20) {
        std::memcpy(data.data() + 16, syncWord, sizeof syncWord);
        start = 20;
    }
    std::uint32_t state = 0x72;
    for (std::size_t i = start; i < data.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        data[i] = static_cast<std::uint8_t>(state >> 24);
        // Keep the body free of the sync word, as real configuration data is.
        if (!sync && i >= 3 && data[i - 3] == 0xAA && data[i - 2] == 0x99 && data[i - 1] == 0x55 && data[i] == 0x66)
            data[i] = 0x67;
    }
    file.insert(file.end(), data.begin(), data.end());

    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::perror(output.c_str());
        return 1;
    }
    return 0;
}
