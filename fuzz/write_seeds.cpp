// Writes the seed corpus of the fuzz targets with the project's own writers: small valid
// inputs of every format, one folder per target under the folder given.
//   fuzz_write_seeds DIR
// tools/fuzz --seeds runs it on fuzz/corpus (and adds the catalogue that the sample-library
// generator writes). Inputs kept there by hand, such as the inputs of past findings, stay.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/host_config_settings.h"
#include "kestrova/model/settings.h"
#include "orvex/core/layout_data.h"
#include "orvex/core/playlist_file.h"
#include "orvex/core/track.h"
#include "orvex/core/track_image.h"
#include "quenby/settings/config_file.h"
#include "quenby/settings/presets.h"
#include "tests/orvex/core/wav_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Creates the parent folders first so each target's folder exists, then writes the bytes in binary
// mode, replacing any file of that name.
void put(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Copies a preset blob into bytes, either for a file of its own or for a layout entry's data.
Bytes preset(int n) {
    const auto blob = quenby::preset_blob(n);
    return Bytes(blob.begin(), blob.end());
}

void write_playlists(const fs::path& dir) {
    orvex::core::StoredPlaylists stored;
    stored.active = 0;
    stored.order = "Shuffle (albums)";
    stored.playlists.push_back({"Mix", {{"C:\\music\\a.wav", 61.5, 1234, {{"artist", "Ann"}, {"album", "Blue"}}}}});
    // A playlist with no tracks beside a full one, and then a store with no playlists at all, give
    // the decoder its empty cases.
    stored.playlists.push_back({"Empty", {}});
    put(dir / "playlists", orvex::core::PlaylistFile::encode(stored));
    put(dir / "none", orvex::core::PlaylistFile::encode({}));
}

void write_layouts(const fs::path& dir) {
    orvex::core::LayoutData layout;
    layout.entries.push_back({quenby::spectrum_element_guid, 640, preset(1)});
    // An entry with another GUID and empty data, beside the spectrum entry that carries preset 1's
    // bytes.
    layout.entries.push_back({orvex::make_guid("{5A1F0C3E-2B7D-4E61-8C94-0F3B6D2A7E15}"), 320, {}});
    put(dir / "layout", layout.encode());
    put(dir / "placement", orvex::core::WindowPlacement{40, 30, 1240, 830, true}.encode());
}

void write_catalogue_form(const fs::path& dir) {
    orvex::core::TrackStore* store = new orvex::core::TrackStore();
    store->add("music/Alpha/One.wav", 183.5, 3200000, {{"artist", "Alpha"}, {"album", "First"}, {"genre", "Rock"}});
    store->add("music/Alpha/Two.wav", 201.0, 3500000, {{"artist", "Alpha"}, {"album", "First"}, {"genre", "Rock"}});
    // A track with zero length and size and with different tag names covers the empty values.
    store->add("music/Beta.wav", 0.0, 0, {{"title", "Beta"}, {"date", "1999"}});
    store->finish();
    // The stamp written here need not match anything later, because the track-image target
    // rebuilds its stamp from the header and rewrites the checksum before reading.
    const std::string form = orvex::core::TrackImage::write(*store, {"catalogue.tsv", 4096, 1700000000});
    store->give_up();
    put(dir / "catalogue_form", Bytes(form.begin(), form.end()));
}

// Four encodings: PCM with INFO tags at the spec's defaults, 8-bit mono, 24-bit stereo, and 32-bit
// float (format code 3).
void write_wavs(const fs::path& dir) {
    using orvex::core::test::make_wav;
    using orvex::core::test::sine;
    orvex::core::test::WavSpec tagged;
    tagged.info = {{"INAM", "Tone"}, {"IART", "Alpha"}, {"IPRD", "First"}};
    put(dir / "pcm16_tags.wav", make_wav(tagged, sine(440, 0.5, tagged.rate, 2, 8)));
    put(dir / "pcm8_mono.wav", make_wav({1, 1, 8000, 8, {}}, sine(440, 0.5, 8000, 1, 8)));
    put(dir / "pcm24.wav", make_wav({1, 2, 48000, 24, {}}, sine(440, 0.5, 48000, 2, 4)));
    put(dir / "float32.wav", make_wav({3, 1, 22050, 32, {}}, sine(440, 0.5, 22050, 1, 4)));
}

// The expressions of the seed pools, each in a file of its own.
void write_expressions(const fs::path& dir) {
    int n = 0;
    // Files are numbered across all pools and empty expressions are skipped, so the three pools of
    // pool_list give expression1 to expression6 (two, one and three).
    for (const kestrova::Pool& pool : kestrova::pools.items())
        for (const std::string* text : {&pool.group_expression, &pool.sort_expression, &pool.filter_expression})
            if (!text->empty()) put(dir / ("expression" + std::to_string(++n)), Bytes(text->begin(), text->end()));
}

void write_quenby(const fs::path& dir) {
    put(dir / "preset1", preset(1));
    put(dir / "preset2", preset(2));
    // Preset 1 is loaded into zeroed settings and written through the config-file writer, so the
    // same settings also appear in the file form.
    quenby::SpectrumSettings settings{};
    quenby::load_preset(settings, 1);
    Bytes file;
    orvex::stream_writer_buffer writer(file);
    quenby::write_config_file(writer, settings);
    put(dir / "preset1.cfg", file);
}

// One stream with the entries of both the host configuration target and kestrova, so each
// target also meets entries it does not claim.
Bytes config_stream() {
    // Every value differs from its default (7, 1, "default", no records), so a read that takes an
    // entry visibly changes the setting; 1 << 40 needs more than 32 bits.
    orvex::fuzz::number_setting = -5;
    orvex::fuzz::wide_setting = 1ull << 40;
    orvex::fuzz::text_setting = "text";
    orvex::fuzz::record_setting.add_item({"first", 1});
    orvex::fuzz::record_setting.add_item({"second", 2});
    kestrova::autoadd_max_items = 20;
    kestrova::autoadd_max_remaining = 2;
    kestrova::playlist_patterns = "Auto*;Party";
    Bytes out;
    orvex::stream_writer_buffer writer(out);
    // Writes every registered setting as it stands now, each as its 16-byte GUID, a u32 LE byte
    // count and its bytes.
    orvex::cfg_var::config_write_all(writer, orvex::abort_never());
    return out;
}

Bytes pool_list() {
    kestrova::Pool albums;
    albums.name = "Two albums";
    albums.group_expression = "%album%";
    albums.sort_expression = "%tracknumber%";
    albums.group_count = 2;
    kestrova::Pool rock;
    rock.name = "Rock hour";
    rock.filter_expression = "genre IS rock";
    rock.minute_limit = 60;
    rock.weight_by_group_size = true;
    rock.sort_limit_each_group = false;
    kestrova::Pool decades;
    decades.name = "Seventies";
    decades.group_expression = "[%album artist% - ]$if2(%album%,%directoryname%)";
    decades.sort_expression = "$num(%tracknumber%,3) $lower(%title%)";
    // Quotes, nested parentheses and NOT, AND and OR together in one filter give the expression
    // parser more cases to meet.
    decades.filter_expression = "\"$left(%date%,3)\" IS 197 AND NOT genre MISSING OR (comment HAS \"(a)\")";
    decades.track_limit = 40;
    // set_items replaces whatever pools were there with these three, and write_expressions later
    // reads them back.
    kestrova::pools.set_items({albums, rock, decades});
    Bytes out;
    orvex::stream_writer_buffer writer(out);
    kestrova::pools.get_data_raw(writer, orvex::abort_never());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // The program takes exactly one argument, the corpus folder; anything else prints usage and
    // exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_write_seeds DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    write_layouts(root / "fuzz_layout_data");
    write_playlists(root / "fuzz_playlist_file");
    write_catalogue_form(root / "fuzz_track_image");
    write_wavs(root / "fuzz_wav_reader");
    write_quenby(root / "fuzz_quenby_settings");
    put(root / "fuzz_kestrova_pools" / "pool_list", pool_list());
    // Must follow pool_list, since it writes the expressions of the pools that pool_list has just
    // set.
    write_expressions(root / "fuzz_titleformat_search");
    // Runs last, so the stream holds every setting as the calls above left it; the same bytes seed
    // both configuration targets.
    const Bytes stream = config_stream();
    put(root / "fuzz_kestrova_pools" / "config_stream", stream);
    put(root / "fuzz_host_config" / "config_stream", stream);
    return 0;
}
