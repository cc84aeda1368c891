/*
 * Parses the line-based kvox text format into a VoxelSource and holds the helpers for colour text
 * and ModelInfo overrides. ReadTextVoxel runs a fresh Parser, which feeds the text line by line
 * through a small state machine: while a layer is open, lines are rows of cells, otherwise they
 * start with a keyword. Definitions must precede their use, so the header comes first, "size"
 * before layers and a colour before the rows that show it. Errors are thrown inside the parser as
 * TextError and turned into a false return at the edge.
 */
#include "TextVoxel.h"

#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace kubrin::pack {

// Takes four bits at a time from the top of the 24-bit value, so leading zeros stay: 0x00FF7F
// gives "#00FF7F".
std::string RgbHex(Rgb c) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s = "#";
    for (int shift = 20; shift >= 0; shift -= 4) s += kHex[(c >> shift) & 0xF];
    return s;
}

// Writes only the fields that are set; the others keep what info already held.
void ModelInfoOverrides::ApplyTo(ModelInfoValues& info) const {
    if (posX) info.posX = *posX;
    if (posY) info.posY = *posY;
    if (pitch) info.pitch = *pitch;
    if (yaw) info.yaw = *yaw;
    if (maxPitch) info.maxPitch = *maxPitch;
    if (minPitch) info.minPitch = *minPitch;
    if (scale) info.scale = *scale;
    if (preFilled) info.preFilled = *preFilled;
}

// Fields set in o win. A pre-filled list replaces the earlier one whole, and an empty list that is
// set clears it.
void ModelInfoOverrides::Merge(const ModelInfoOverrides& o) {
    if (o.posX) posX = o.posX;
    if (o.posY) posY = o.posY;
    if (o.pitch) pitch = o.pitch;
    if (o.yaw) yaw = o.yaw;
    if (o.maxPitch) maxPitch = o.maxPitch;
    if (o.minPitch) minPitch = o.minPitch;
    if (o.scale) scale = o.scale;
    if (o.preFilled) preFilled = o.preFilled;
}

namespace {

struct TextError {
    std::string message;
};

// Stripping '\r' lets files with Windows line endings parse. Rows lose nothing by it, as blanks
// cannot be colour characters.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The words are views into the given line, so they are valid only as long as the text behind them.
// Runs of blanks give no empty words.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

int ParseInt(std::string_view w, int line, const char* what) {
    int v = 0;
    // from_chars stops at the first character it cannot use, so "12a" leaves p short of the end
    // and is refused. Values too big for int set ec.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size())
        throw TextError{"line " + std::to_string(line) + ": " + what + " \"" + std::string(w) + "\" is not a whole number"};
    return v;
}

float ParseFloat(std::string_view w, int line, const char* what) {
    std::string s(w);
    std::istringstream in(s);
    // The classic locale fixes '.' as the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    float v = 0;
    in >> v;
    // Reading must also reach the end of the word, which refuses trailing text such as "1.5x".
    if (in.fail() || !in.eof())
        throw TextError{"line " + std::to_string(line) + ": " + what + " \"" + s + "\" is not a number"};
    return v;
}

// Limits cells to visible ASCII. '.' is kept for an empty cell and '#' for comments, so a row that
// starts with '#' can be skipped without losing cells.
bool IsColourChar(char c) { return c > ' ' && c < 127 && c != '.' && c != '#'; }

using Layer = std::vector<std::string>;   // rows, back to front

class Parser {
public:
    // Reads all lines first and builds voxels afterwards, assigning out last, so a failed parse
    // leaves it unchanged. A Parser keeps its state between calls and is meant for one text.
    void Parse(std::string_view text, VoxelSource& out) {
        size_t pos = 0;
        int lineNo = 0;
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view raw = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            Line(Trim(raw), lineNo);
            if (end == text.size()) break;
        }
        // Catches a text that ends in the middle of a layer; a complete layer has already closed
        // itself at its last row.
        FinishLayer(lineNo);
        if (!mSeenHeader) throw TextError{"not a kvox file (the first line must be \"kvox 1\")"};
        if (!mSize) throw TextError{"no \"size\" line"};
        // A bare "frame" line is enough to pass this test, and gives a frame without voxels.
        if (mFrames.empty()) throw TextError{"no layers"};
        VoxelSource result;
        result.title = mTitle;
        result.info = mInfo;
        result.fps = mFps;
        for (const auto& frame : mFrames) {
            VoxelFrame vf;
            for (const auto& [z, layer] : frame) {
                for (size_t row = 0; row < layer.size(); ++row) {
                    // Rows run from back to front while y grows towards the back, so the first row
                    // has the highest y: at depth 4, row 0 is y 3 and row 3 is y 0.
                    const int y = (*mSize)[1] - 1 - int(row);
                    for (size_t x = 0; x < layer[row].size(); ++x) {
                        const char c = layer[row][x];
                        if (c == '.') continue;
                        // at() finds every character because Row accepted only defined colours and
                        // definitions are not removed.
                        vf.voxels.push_back({int32_t(x), int32_t(y), int32_t(z), mColours.at(c)});
                    }
                }
            }
            result.frames.push_back(std::move(vf));
        }
        out = std::move(result);
    }

private:
    [[noreturn]] static void Fail(int line, const std::string& what) {
        throw TextError{"line " + std::to_string(line) + ": " + what};
    }

    // An open layer takes precedence over keywords, so a row that happens to spell one, such as
    // "size", is still read as cells.
    void Line(std::string_view line, int no) {
        if (mLayerZ) {
            // Inside a layer: rows until `depth` of them are read.
            if (line.empty() || line.front() == '#') return;
            if (int(mRows.size()) < (*mSize)[1]) {
                Row(line, no);
                // Closing the layer at its last row sends the next line back to the keywords, so
                // the format needs no end marker.
                if (int(mRows.size()) == (*mSize)[1]) FinishLayer(no);
                return;
            }
        }
        if (line.empty() || line.front() == '#') return;
        const auto w = Words(line);
        const std::string_view key = w[0];
        // The header must be the first line that is neither blank nor a comment.
        if (!mSeenHeader) {
            if (key != "kvox" || w.size() != 2) Fail(no, "not a kvox file (the first line must be \"kvox 1\")");
            if (ParseInt(w[1], no, "version") != 1) Fail(no, "kvox version " + std::string(w[1]) + " is not supported (1 is)");
            mSeenHeader = true;
            return;
        }
        if (key == "title") {
            // Taken from the line and not from the words, so spaces inside the title survive.
            mTitle = std::string(Trim(line.substr(5)));
        } else if (key == "size") {
            // One size holds for the whole file, since rows already read were checked against it.
            if (mSize) Fail(no, "a second \"size\" line");
            if (w.size() != 4) Fail(no, "\"size\" needs width, depth and height");
            std::array<int, 3> s{};
            for (int i = 0; i < 3; ++i) {
                s[size_t(i)] = ParseInt(w[size_t(i + 1)], no, "size");
                if (s[size_t(i)] < 1 || s[size_t(i)] > 1024) Fail(no, "size " + std::string(w[size_t(i + 1)]) + " is outside 1..1024");
            }
            mSize = s;
        } else if (key == "colour" || key == "color") {
            if (w.size() < 3) Fail(no, "\"colour\" needs a character and a hex RGB value");
            if (w[1].size() != 1 || !IsColourChar(w[1][0]))
                Fail(no, "colour character \"" + std::string(w[1]) + "\" must be one printable character other than '.' and '#'");
            std::string_view hex = w[2];
            if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
            unsigned v = 0;
            auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
            // The length test keeps out short forms such as "FFF" and holds the value within 24
            // bits.
            if (hex.size() != 6 || ec != std::errc() || p != hex.data() + hex.size())
                Fail(no, "colour value \"" + std::string(w[2]) + "\" is not six hex digits");
            if (mColours.count(w[1][0])) Fail(no, "colour '" + std::string(w[1]) + "' is defined twice");
            mColours[w[1][0]] = Rgb(v);
        } else if (key == "info") {
            Info(w, no);
        } else if (key == "fps") {
            if (w.size() != 2) Fail(no, "\"fps\" needs one number");
            const float f = ParseFloat(w[1], no, "fps");
            // Written as a negated range so that a NaN would be refused too.
            if (!(f > 0 && f <= 120)) Fail(no, "fps must lie in (0, 120]");
            mFps = f;
        } else if (key == "frame") {
            FinishLayer(no);
            if (w.size() == 1) {
                mFrames.emplace_back();
            } else if (w.size() == 3 && w[1] == "from") {
                const int from = ParseInt(w[2], no, "frame");
                // Frames count from 0 and only earlier ones can be copied: with two frames
                // present, "from 1" works and "from 2" fails.
                if (from < 0 || from >= int(mFrames.size())) Fail(no, "frame " + std::string(w[2]) + " does not exist yet");
                auto copy = mFrames[size_t(from)];
                mFrames.push_back(std::move(copy));
            } else {
                Fail(no, "\"frame\" takes nothing or \"from N\"");
            }
        } else if (key == "layer") {
            if (!mSize) Fail(no, "\"layer\" before \"size\"");
            if (w.size() != 2) Fail(no, "\"layer\" needs its height z");
            const int z = ParseInt(w[1], no, "layer");
            if (z < 0 || z >= (*mSize)[2]) Fail(no, "layer " + std::to_string(z) + " is outside the height 0.." + std::to_string((*mSize)[2] - 1));
            // A file with a single frame may leave out the "frame" line; its first layer opens
            // frame 0.
            if (mFrames.empty()) mFrames.emplace_back();
            if (mSetInFrame.size() < mFrames.size()) mSetInFrame.resize(mFrames.size());
            // Only layers written in this frame are recorded, not those copied by "from". After
            // "frame from 0" a "layer 2" may replace the copied one once, and a second "layer 2"
            // fails.
            if (!mSetInFrame[mFrames.size() - 1].insert(z).second) Fail(no, "layer " + std::to_string(z) + " is given twice in this frame");
            mLayerZ = z;
            mLayerLine = no;
            mRows.clear();
        } else {
            Fail(no, "unknown line \"" + std::string(key) + "\"");
        }
    }

    void Info(const std::vector<std::string_view>& w, int no) {
        if (w.size() < 2) Fail(no, "\"info\" needs a name");
        const std::string_view name = w[1];
        // Handled before the one-number check because it takes any count of indices. With none it
        // sets an empty list, which still overrides earlier values.
        if (name == "prefilled") {
            std::vector<int32_t> list;
            for (size_t i = 2; i < w.size(); ++i) {
                const int v = ParseInt(w[i], no, "voxel index");
                if (v < 0 || v > 65535) Fail(no, "voxel index " + std::to_string(v) + " is outside 0..65535");
                list.push_back(v);
            }
            mInfo.preFilled = list;
            return;
        }
        if (w.size() != 3) Fail(no, "\"info " + std::string(name) + "\" needs one number");
        const float v = ParseFloat(w[2], no, "value");
        if (name == "posx") mInfo.posX = v;
        else if (name == "posy") mInfo.posY = v;
        else if (name == "pitch") mInfo.pitch = v;
        else if (name == "yaw") mInfo.yaw = v;
        else if (name == "maxpitch") mInfo.maxPitch = v;
        else if (name == "minpitch") mInfo.minPitch = v;
        else if (name == "scale") {
            if (!(v > 0)) Fail(no, "scale must be above 0");
            mInfo.scale = v;
        } else Fail(no, "unknown info \"" + std::string(name) + "\" (posx posy pitch yaw maxpitch minpitch scale prefilled)");
    }

    void Row(std::string_view line, int no) {
        // Short rows are not padded: empty cells have to be written as '.'.
        if (int(line.size()) != (*mSize)[0])
            Fail(no, "row has " + std::to_string(line.size()) + " characters, the width is " + std::to_string((*mSize)[0]));
        for (char c : line)
            if (c != '.' && !mColours.count(c)) Fail(no, std::string("character '") + c + "' is not a defined colour");
        mRows.emplace_back(line);
    }

    void FinishLayer(int no) {
        if (!mLayerZ) return;
        if (int(mRows.size()) != (*mSize)[1])
            Fail(no, "layer " + std::to_string(*mLayerZ) + " (line " + std::to_string(mLayerLine) + ") has " +
                         std::to_string(mRows.size()) + " rows, the depth is " + std::to_string((*mSize)[1]));
        // Assignment, not insertion, so the rows replace a layer copied from an earlier frame.
        // back() exists because the "layer" line made a frame if there was none.
        mFrames.back()[*mLayerZ] = mRows;
        mLayerZ.reset();
        mRows.clear();
    }

    bool mSeenHeader = false;
    std::string mTitle;
    // In the order width, depth, height, which are the extents of x, y and z.
    std::optional<std::array<int, 3>> mSize;
    std::map<char, Rgb> mColours;
    ModelInfoOverrides mInfo;
    std::optional<float> mFps;
    // One map per frame from z to its rows; being sorted, it yields voxels from the lowest layer
    // up whatever the order in the file.
    std::vector<std::map<int, Layer>> mFrames;
    std::vector<std::set<int>> mSetInFrame;
    // Set exactly while a layer is open, which is what switches Line between rows and keywords.
    std::optional<int> mLayerZ;
    int mLayerLine = 0;
    Layer mRows;
};

}  // namespace

// Only TextError becomes an error text; other exceptions, such as running out of memory, pass
// through to the caller.
bool ReadTextVoxel(std::string_view text, VoxelSource& out, std::string& error) {
    try {
        Parser p;
        p.Parse(text, out);
    } catch (const TextError& e) {
        error = e.message;
        return false;
    }
    return true;
}

}  // namespace kubrin::pack
