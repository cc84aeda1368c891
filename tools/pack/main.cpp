// kubrin-pack: voxel sources (.vox, .kvox) -> content bundles; --verify
// loads bundles back as the game does.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Packer.h"
#include "Thumbnail.h"
#include "Verify.h"
#include "engine/runtime/Log.h"

namespace {

using namespace kubrin::pack;

void Usage(std::FILE* out) {
    std::fputs(
        "usage: kubrin-pack [options] SOURCE...     pack .vox / .kvox sources into bundles\n"
        "       kubrin-pack --verify BUNDLE...      load bundles back and report what the game sees\n"
        "       kubrin-pack --catalog DIR -o OUT     pack a catalog source folder into what the server reads\n"
        "\n"
        "  -o, --out DIR          output directory (default: .)\n"
        "  --id ID                model id <number>.<name> (one source only; default: the file name)\n"
        "  --pitch N  --yaw N  --min-pitch N  --max-pitch N  --scale N  --pos-x N  --pos-y N\n"
        "                         the authored pose (ModelInfo); wins over the source and its sidecar\n"
        "  --prefilled I,J,...    voxel indices that start filled\n"
        "  --reduce-colours       merge the closest colours (perceptually) down to the limit\n"
        "  --max-colours N        the colour limit, at most 30 (default 30)\n"
        "  --fps N                frame rate of the animation (default: the source's, else 8)\n"
        "  --no-animation         leave out the animation of several-frame sources\n"
        "  --thumb-size N         thumbnail size in pixels (default 256)\n"
        "  --no-thumbnail         leave out the thumbnail\n"
        "  --no-compress          store every entry uncompressed\n"
        "  -q, --quiet            no progress line\n"
        "\n"
        "--catalog reads DIR/catalog.json and DIR/models/<id>.kvox and writes OUT/catalog.json,\n"
        "OUT/bundles/<id>.bundle and OUT/previews/<id>.png (README in content/catalog).\n"
        "\n"
        "Prints one line per model (voxels, colours, triangles, bytes) or per bundle\n"
        "(voxels, palettes); exits with 1 when any model was refused.\n",
        out);
}

// Accepts text that is a number from its start to its end: "-20" passes, while "12x" stops at the
// x and "" converts nothing, so both are refused. out is written even on failure, so callers
// should pass a scratch variable.
bool ParseFloat(const char* text, float& out) {
    char* end = nullptr;
    out = std::strtof(text, &end);
    return end != text && *end == '\0';
}

// Packs a whole catalog folder, taking the output folder and the thumbnail size from options.
// Returns the exit code: 1 when the catalog cannot be read or the packer reports failure,
// otherwise 0.
int PackCatalog(const std::string& folder, const PackOptions& options, bool quiet) {
    kubrin::Log::SetEnabled(false);
    CatalogSource source;
    std::string error;
    if (!ReadCatalogSource(folder, source, error)) {
        std::fprintf(stderr, "kubrin-pack: %s\n", error.c_str());
        return 1;
    }
    // The packer keeps a pointer to thumbs. Declared first, thumbs is destroyed last and so
    // outlives it.
    HeadlessThumbnails thumbs;
    CatalogPacker packer(&thumbs, options.thumbSize);
    // One line per model, as the other modes print; refusals always.
    packer.onModel = [&](size_t i, size_t n, const PackSummary& s) {
        if (s.ok && quiet) return;
        std::fprintf(s.ok ? stdout : stderr, "[%zu/%zu] %s\n", i + 1, n, s.Line().c_str());
        std::fflush(s.ok ? stdout : stderr);
    };
    const CatalogResult r = packer.Pack(source, options.outDir);
    if (!r.ok) {
        std::fprintf(stderr, "kubrin-pack: %s\n", r.error.c_str());
        return 1;
    }
    std::fprintf(stderr, "packed the catalog: %zu models into %s\n", r.models.size(), options.outDir.string().c_str());
    return 0;
}

}  // namespace

// Parses the options, then runs one of three modes: catalog, verify or pack. Options may stand
// before, between or after the sources, because nothing is opened until the whole command line has
// been read. The exit code is 2 for a wrong command line, 1 when a model or bundle was refused and
// 0 otherwise.
int main(int argc, char** argv) {
    PackOptions options;
    bool verify = false, thumbnails = true, quiet = false;
    std::vector<std::string> inputs;
    std::string catalog;
    bool outGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option or source. It does not look at the text, which lets "--pitch -20" work despite
        // the dash.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kubrin-pack: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        // Stores into an optional, so that "--pitch 0" is a value that was set and differs from no
        // --pitch at all, which leaves the source's own value in force.
        auto number = [&](const char* what, std::optional<float>& out) {
            float v = 0;
            if (!ParseFloat(value(what), v)) {
                std::fprintf(stderr, "kubrin-pack: %s needs a number\n", what);
                std::exit(2);
            }
            out = v;
        };
        if (a == "-h" || a == "--help") {
            Usage(stdout);
            return 0;
        } else if (a == "--verify") verify = true;
        else if (a == "--catalog") catalog = value("--catalog");
        else if (a == "-o" || a == "--out") {
            options.outDir = value("--out");
            outGiven = true;
        }
        else if (a == "--id") options.id = value("--id");
        else if (a == "--pitch") number("--pitch", options.info.pitch);
        else if (a == "--yaw") number("--yaw", options.info.yaw);
        else if (a == "--min-pitch") number("--min-pitch", options.info.minPitch);
        else if (a == "--max-pitch") number("--max-pitch", options.info.maxPitch);
        else if (a == "--scale") number("--scale", options.info.scale);
        else if (a == "--pos-x") number("--pos-x", options.info.posX);
        else if (a == "--pos-y") number("--pos-y", options.info.posY);
        else if (a == "--fps") number("--fps", options.fps);
        else if (a == "--prefilled") {
            // Splits at commas: "3,4" gives "3" with end = 1, then "4" with end = 3, the text's
            // size, and pos = 4 ends the loop. A comma at the very end is accepted, but an empty
            // item between two commas is refused. Numbers too large for strtol come back as the
            // largest or smallest long and fail the range check. An empty text sets an empty list,
            // which is not the same as leaving the option out.
            std::vector<int32_t> list;
            std::string text = value("--prefilled");
            size_t pos = 0;
            while (pos < text.size()) {
                size_t end = text.find(',', pos);
                if (end == std::string::npos) end = text.size();
                char* stop = nullptr;
                const std::string item = text.substr(pos, end - pos);
                const long v = std::strtol(item.c_str(), &stop, 10);
                if (item.empty() || *stop != '\0' || v < 0 || v > 65535) {
                    std::fprintf(stderr, "kubrin-pack: --prefilled needs voxel indices 0..65535, not \"%s\"\n", item.c_str());
                    return 2;
                }
                list.push_back(int32_t(v));
                pos = end + 1;
            }
            options.info.preFilled = list;
        } else if (a == "--reduce-colours" || a == "--reduce-colors") options.reduceColours = true;
        else if (a == "--max-colours" || a == "--max-colors") {
            // atoi gives 0 for text that is no number, which the check for at least 1 then
            // refuses.
            options.maxColours = std::atoi(value("--max-colours"));
            if (options.maxColours < 1 || options.maxColours > kMaxColours) {
                std::fprintf(stderr, "kubrin-pack: --max-colours must lie in 1..%d\n", kMaxColours);
                return 2;
            }
        } else if (a == "--no-animation") options.animation = false;
        else if (a == "--thumb-size") options.thumbSize = std::atoi(value("--thumb-size"));
        else if (a == "--no-thumbnail") thumbnails = false;
        else if (a == "--no-compress") options.compress = false;
        else if (a == "-q" || a == "--quiet") quiet = true;
        else if (!a.empty() && a[0] == '-') {
            // Anything with a leading dash that matched no option ends here, so a source whose
            // name starts with a dash has to be given as ./-name.vox.
            std::fprintf(stderr, "kubrin-pack: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        } else inputs.push_back(a);
    }
    if (!catalog.empty()) {
        // outGiven is tracked separately because outDir has a default: only the flag tells whether
        // -o was given, which this mode insists on.
        if (!inputs.empty() || verify || !outGiven || !options.id.empty()) {
            std::fputs("kubrin-pack: --catalog DIR takes -o OUT and no sources, --verify or --id\n", stderr);
            return 2;
        }
        return PackCatalog(catalog, options, quiet);
    }
    if (inputs.empty()) {
        Usage(stderr);
        return 2;
    }
    // Several sources under one id would all claim the same bundle name.
    if (!options.id.empty() && inputs.size() > 1) {
        std::fputs("kubrin-pack: --id names one model; give one source with it\n", stderr);
        return 2;
    }
    kubrin::Log::SetEnabled(false);

    const bool tty = isatty(2);
    const bool progress = !quiet && inputs.size() > 1;
    int failed = 0;
    // One renderer serves all sources, so its GL context is made at most once. The pointer stays
    // null for --verify and --no-thumbnail, and the packer then gets no renderer. It is declared
    // before the packer, which uses it, so it is destroyed after it.
    std::unique_ptr<HeadlessThumbnails> thumbs;
    if (!verify && thumbnails) thumbs = std::make_unique<HeadlessThumbnails>();
    Packer packer(options, thumbs.get());
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (progress) {
            // On a terminal the line returns to the first column, clears itself and has no
            // newline, so each source overwrites the one before. In a file or pipe each source
            // gets a line of its own.
            std::fprintf(stderr, tty ? "\r\033[K[%zu/%zu] %s" : "[%zu/%zu] %s\n", i + 1, inputs.size(), inputs[i].c_str());
            std::fflush(stderr);
        }
        std::string line;
        bool ok;
        if (verify) {
            const VerifySummary v = VerifyBundle(inputs[i]);
            ok = v.ok;
            line = v.Line();
        } else {
            const PackSummary s = packer.PackFile(inputs[i]);
            ok = s.ok;
            line = s.Line();
        }
        // Clears the progress text first, or the result would be printed onto the end of it.
        if (progress && tty) std::fputs("\r\033[K", stderr);
        std::fprintf(ok ? stdout : stderr, "%s\n", line.c_str());
        std::fflush(ok ? stdout : stderr);
        // A refused source is counted and the loop goes on, so one bad model does not keep the
        // others from being packed.
        if (!ok) ++failed;
    }
    // Goes to stderr, which keeps stdout to the result lines of accepted models, and is printed
    // even with --quiet. With 5 sources of which 2 failed it reads "packed 3, refused 2".
    if (inputs.size() > 1)
        std::fprintf(stderr, "%s %zu, refused %d\n", verify ? "verified" : "packed", inputs.size() - size_t(failed), failed);
    return failed ? 1 : 0;
}
