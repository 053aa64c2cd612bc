// Packs the tutorials' sources into the library's resource block.
//
//   kes_topicpack <output.cpp> <pictures.txt> <sounds.txt> <topics.txt>...
//
// Topic files: a line "#topic <number> | <title> [| top] [| tutorial]" starts a topic; the
// lines after it, up to the next such line, are its text in the topic markup. Trailing empty
// lines are dropped and every line ends in CR LF.
// Pictures: one line a picture, "<name>|<file>[|x,y,sound]...", the file beside the list;
// the lines "marker0|<file>" and "marker1|<file>" name the hot-spot markers.
// Sounds: a line "#sound <number>" starts a note list; its lines follow. A line
// "#wave <number> <file>" names a recorded sound, a WAVE file beside the list.
// Lines starting with "//" in the picture and sound lists are comments. Sources are UTF-8 and
// are stored in Windows-1252. Anything malformed stops the build with the file and line.
#include "platform/core/Cp1252.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr uint32_t kFirstTopicId = 1000;
constexpr uint32_t kFirstImageId = 3000;
constexpr uint32_t kFirstSoundId = 5000;
constexpr uint32_t kMarkerId = 6000;
constexpr uint32_t kTypeBitmap = 2;
constexpr uint32_t kTypeString = 6;
constexpr uint32_t kTypeTopic = 256;
constexpr uint32_t kTypeNotes = 257;
constexpr uint32_t kTypeWave = 10;
// The program reads topic, picture and sound entries into buffers of these sizes.
constexpr size_t kTopicEntryMax = 63;
constexpr size_t kImageEntryMax = 511;
constexpr size_t kSoundEntryMax = 15;

struct Failure {
    std::string message;
};

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::string content;
    if (!ReadFile(path, content))
        throw Failure{path + ": cannot be read"};
    std::vector<std::string> lines;
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return fields;
        start = at + 1;
    }
}

std::string Where(const std::string& path, size_t line)
{
    return path + ":" + std::to_string(line + 1) + ": ";
}

bool ParseNumber(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

struct Resource {
    uint32_t type;
    uint32_t id;
    std::string bytes;
};

std::string JoinLines(std::vector<std::string> lines)
{
    while (!lines.empty() && Trim(lines.back()).empty())
        lines.pop_back();
    std::string text;
    for (const std::string& line : lines)
        text += Utf8ToCp1252(line) + "\r\n";
    return text;
}

void PackTopics(const std::vector<std::string>& files, std::vector<Resource>& out, int& count)
{
    std::vector<std::string> body;
    std::string entry;
    const auto finish = [&] {
        if (entry.empty())
            return;
        const uint32_t id = kFirstTopicId + uint32_t(count++);
        out.push_back({kTypeString, id, entry});
        out.push_back({kTypeTopic, id, JoinLines(body)});
        body.clear();
    };
    for (const std::string& path : files) {
        const std::vector<std::string> lines = ReadLines(path);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("#topic ", 0) != 0) {
                if (entry.empty() && !Trim(lines[i]).empty())
                    throw Failure{Where(path, i) + "text before the first #topic line"};
                body.push_back(lines[i]);
                continue;
            }
            finish();
            std::vector<std::string> fields = Split(lines[i].substr(7), '|');
            long number = 0;
            if (fields.size() < 2 || !ParseNumber(Trim(fields[0]), number) || number < 0 || Trim(fields[1]).empty())
                throw Failure{Where(path, i) + "expected #topic <number> | <title> [| top] [| tutorial]"};
            bool top = false;
            bool tutorial = false;
            for (size_t f = 2; f < fields.size(); ++f) {
                const std::string flag = Trim(fields[f]);
                if (flag == "top")
                    top = true;
                else if (flag == "tutorial")
                    tutorial = true;
                else
                    throw Failure{Where(path, i) + "unknown flag '" + flag + "'"};
            }
            entry = Utf8ToCp1252(Trim(fields[1])) + "|" + std::to_string(number) + "|" + (top ? "1" : "0") + "|"
                  + (tutorial ? "1" : "0");
            if (entry.size() > kTopicEntryMax || entry.find('\0') != std::string::npos)
                throw Failure{Where(path, i) + "the title is too long"};
        }
    }
    finish();
}

void PackPictures(const std::string& path, std::vector<Resource>& out, int& count, int& markers)
{
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const std::vector<std::string> lines = ReadLines(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        const std::vector<std::string> fields = Split(line, '|');
        std::string bytes;
        if (fields.size() < 2 || fields[0].empty() || !ReadFile(folder + fields[1], bytes))
            throw Failure{Where(path, i) + "expected <name>|<file>[|x,y,sound]... with a readable file"};
        if (fields[0] == "marker0" || fields[0] == "marker1") {
            out.push_back({kTypeBitmap, kMarkerId + uint32_t(fields[0][6] - '0'), bytes});
            ++markers;
            continue;
        }
        std::string entry = Utf8ToCp1252(fields[0]);
        for (size_t f = 2; f < fields.size(); ++f) {
            const std::vector<std::string> spot = Split(fields[f], ',');
            long value = 0;
            if (spot.size() != 3 || !ParseNumber(spot[0], value) || !ParseNumber(spot[1], value)
                || !ParseNumber(spot[2], value))
                throw Failure{Where(path, i) + "a hot spot is x,y,sound"};
            entry += "|" + fields[f];
        }
        if (entry.size() > kImageEntryMax)
            throw Failure{Where(path, i) + "too many hot spots"};
        const uint32_t id = kFirstImageId + uint32_t(count++);
        out.push_back({kTypeString, id, entry});
        out.push_back({kTypeBitmap, id, bytes});
    }
}

void PackSounds(const std::string& path, std::vector<Resource>& out, int& count)
{
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const std::vector<std::string> lines = ReadLines(path);
    std::vector<std::string> body;
    std::string entry;
    const auto finish = [&] {
        if (entry.empty())
            return;
        const uint32_t id = kFirstSoundId + uint32_t(count++);
        out.push_back({kTypeString, id, entry});
        out.push_back({kTypeNotes, id, JoinLines(body)});
        body.clear();
        entry.clear();
    };
    const auto readNumber = [&](const std::string& text, size_t i, const char* form) {
        long number = 0;
        if (!ParseNumber(Trim(text), number) || number < 1 || number > 0xFFFF)
            throw Failure{Where(path, i) + form};
        return number;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        if (line.rfind("//", 0) == 0)
            continue;
        if (line.rfind("#wave ", 0) == 0) {
            finish();
            const std::vector<std::string> fields = Split(Trim(line.substr(6)), ' ');
            std::string bytes;
            if (fields.size() != 2 || !ReadFile(folder + fields[1], bytes) || bytes.size() < 44
                || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
                throw Failure{Where(path, i) + "expected #wave <number 1-65535> <readable WAVE file>"};
            const long number = readNumber(fields[0], i, "expected #wave <number 1-65535> <file>");
            const uint32_t id = kFirstSoundId + uint32_t(count++);
            out.push_back({kTypeString, id, std::to_string(number) + "|0"});
            out.push_back({kTypeWave, id, bytes});
            continue;
        }
        if (line.rfind("#sound ", 0) != 0) {
            if (!line.empty() && entry.empty())
                throw Failure{Where(path, i) + "a note line before the first #sound line"};
            if (!line.empty() && Split(line, ',').size() != 10)
                throw Failure{Where(path, i) + "a note line has ten fields"};
            if (!line.empty())
                body.push_back(line);
            continue;
        }
        finish();
        const long number = readNumber(line.substr(7), i, "expected #sound <number 1-65535>");
        entry = std::to_string(number) + "|1";
        if (entry.size() > kSoundEntryMax)
            throw Failure{Where(path, i) + "sound entry too long"};
    }
    finish();
}

void PutWord(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

std::string BuildBlock(const std::vector<Resource>& resources)
{
    std::string block = "KVRT";
    PutWord(block, 1);
    size_t offset = 16 + 16 * resources.size();
    size_t total = offset;
    for (const Resource& resource : resources)
        total += resource.bytes.size();
    PutWord(block, uint32_t(total));
    PutWord(block, uint32_t(resources.size()));
    for (const Resource& resource : resources) {
        PutWord(block, resource.type);
        PutWord(block, resource.id);
        PutWord(block, uint32_t(offset));
        PutWord(block, uint32_t(resource.bytes.size()));
        offset += resource.bytes.size();
    }
    for (const Resource& resource : resources)
        block += resource.bytes;
    return block;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::cerr << "usage: kes_topicpack <output.cpp> <pictures.txt> <sounds.txt> <topics.txt>...\n";
        return 2;
    }
    std::vector<Resource> resources;
    int topics = 0;
    int images = 0;
    int sounds = 0;
    int markers = 0;
    try {
        PackTopics(std::vector<std::string>(argv + 4, argv + argc), resources, topics);
        PackPictures(argv[2], resources, images, markers);
        PackSounds(argv[3], resources, sounds);
    } catch (const Failure& failure) {
        std::cerr << failure.message << "\n";
        return 1;
    }
    if (markers != 2) {
        std::cerr << argv[2] << ": marker0 and marker1 must be given once each\n";
        return 1;
    }
    const std::string block = BuildBlock(resources);
    std::ostringstream out;
    out << "// Generated by kes_topicpack from content/tutorials. Do not edit.\n"
           "#include \"content/tutorials/library/TheoryData.h\"\n\n"
           "alignas(4) const unsigned char kVrtImage[] = {";
    for (size_t i = 0; i < block.size(); ++i) {
        if (i % 32 == 0)
            out << "\n";
        out << unsigned(static_cast<unsigned char>(block[i])) << ",";
    }
    out << "0};\n\nconst VrtInfo kVrtInfo = {" << topics << ", " << (topics > 0 ? kFirstTopicId : 0) << ", " << images
        << ", " << kFirstImageId << ", " << sounds << ", " << kFirstSoundId << ", {" << kMarkerId << ", " << kMarkerId + 1
        << "}};\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    if (!file) {
        std::cerr << argv[1] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
