// The spectrum view's whole tick as a Windows program, timed in-process for the run under
// Wine: the host's spectrum for N = 8192 stereo, the level and peak phases, the drawing phase
// for 88 notes at 900 x 300 pixels and the paint's copy, beside the floor of the same run (a
// bare BitBlt of the client area from a bitmap like the back buffer). Then the object counts
// over many ticks, resizes and loads, and the process's CPU time while a playing view is
// hidden.
//   tools/wine-run build/win64/bench/bench_quenby_wine.exe [TICKS] [HIDDEN_SECONDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/bit_array.h"
#include "host/component_client.h"
#include "host/playlist.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "quenby/display/renderer.h"
#include "quenby/display/spectrum_window.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/chord_wav.h"
#include "tests/quenby/display/pixels.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a duration to microseconds as a double, so per-tick averages keep their fractions: 12
// 500 ns gives 12.5.
double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Passes the host's stream through and adds up the time spent in it.
class TimedStream final : public orvex::visualisation_stream {
public:
    // Holds only a reference: the wrapped stream must outlive this object, as the host's stream
    // does in tick_figures, where it is declared first.
    explicit TimedStream(orvex::visualisation_stream& inner) : inner_(inner) {}
    // No reference counting: the object lives on the stack of tick_figures and is handed to the
    // analyser by reference, so its scope alone decides its lifetime.
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    // Both calls are timed, so `spent` covers everything the analyser asks of the host during a
    // tick.
    bool get_absolute_time(double& time) override {
        const auto start = Clock::now();
        const bool ok = inner_.get_absolute_time(time);
        spent += Clock::now() - start;
        return ok;
    }
    bool get_spectrum_absolute(orvex::audio_chunk& chunk, double time, uint32_t fft_size) override {
        const auto start = Clock::now();
        const bool ok = inner_.get_spectrum_absolute(chunk, time, fft_size);
        spent += Clock::now() - start;
        return ok;
    }
    // Public and never reset: callers read it before and after an update, and the difference is
    // the host's share of that update. It keeps growing through every later run that uses this
    // stream.
    Clock::duration spent{};

private:
    orvex::visualisation_stream& inner_;
};

// Answers the test font as the view's default, so the drawn text does not depend on the fonts of
// the machine.
class BenchViewHost final : public quenby::ViewHost {
public:
    quenby::FontBlock default_font() override { return quenby::test::test_font(); }
};

// Default handling only: the window is just a parent and a DC for the copies, with nothing of its
// own to paint.
LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// AdjustWindowRect turns the wanted client size into the outer size, so the client area is `width`
// x `height`. WS_CLIPCHILDREN keeps the parent's painting off the view's area. The class is
// registered once per process, and make_window is called once.
HWND make_window(int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuenbyBench";
    RegisterClassW(&wc);
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, WS_POPUP, FALSE);
    return CreateWindowExW(0, L"QuenbyBench", L"Quenby bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// 25 ms of playback, starting over before the track ends.
void advance(orvex::core::Host& host) {
    // Once past 100 s of playback, seeking back to 1 s keeps the stream producing audio however
    // many ticks are run.
    if (host.playback().position() > 100) host.playback().seek(1.0);
    host.playback().advance(0.025);
}

// FILETIME counts 100 ns units, so dividing by 1e7 gives seconds: 25 000 000 units is 2.5 s.
// Kernel and user time are summed.
double process_cpu_seconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](FILETIME f) { return (uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e7; };
    return value(kernel) + value(user);
}

// playing takes the levels from the stream's update, silent resets them, and all_lit writes
// synthetic levels into every note.
enum class Levels { playing, silent, all_lit };

// Bars and peaks the drawing phase draws for the levels as they are.
std::pair<int, int> drawn(const quenby::SpectrumSettings& settings, const quenby::SpectrumAnalyzer& analyzer,
                          const quenby::Geometry& g) {
    // A bar counts when its height is above zero. A peak counts only with the peaks flag set and a
    // height inside 0 to height - 1, the range in which it lands in the picture.
    int bars = 0, peaks = 0;
    for (int n = settings.note_first; n <= settings.note_last; ++n) {
        const quenby::NoteRecord& note = analyzer.notes()[size_t(n)];
        bars += analyzer.level_to_height(note.level, g.pixels_per_db) > 0;
        const int p = analyzer.level_to_height(note.peak, g.pixels_per_db);
        peaks += settings.has(quenby::peaks) && p >= 0 && p < g.height;
    }
    return {bars, peaks};
}

struct DrawingFigure {
    double micros;
    double bars, peaks;  // drawn per tick
};

// Average drawing phase over `ticks` ticks: of the playing chord, of silence, or with every
// note's bar and peak at some height between the bottom and the top.
DrawingFigure drawing_only(orvex::core::Host& host, TimedStream& timed, const quenby::SpectrumSettings& settings,
                           quenby::SpectrumAnalyzer& analyzer, const quenby::SpectrumRenderer& renderer,
                           const quenby::Surface& back, int ticks, Levels levels) {
    Clock::duration drawing{};
    long bars = 0, peaks = 0;
    // The span between the settings' lowest and highest amplitude, which all_lit divides into
    // twentieths.
    const float range = float(settings.amplitude_max - settings.amplitude_min);
    for (int i = 0; i < ticks; ++i) {
        advance(host);
        if (levels == Levels::silent) analyzer.reset_levels();
        if (levels == Levels::playing) analyzer.update(25, timed);
        if (levels == Levels::all_lit)
            for (int n = 0; n < int(analyzer.notes().size()); ++n) {
                quenby::NoteRecord& note = analyzer.notes()[size_t(n)];
                // (n * 7 + i) % 19 runs from 0 to 18, so each level sits 1 to 19 twentieths above
                // the minimum and moves with each tick. For example, n = 3 and i = 0 give 21 % 19
                // = 2, so the level is 3/20 of the span.
                note.level = float(settings.amplitude_min) + range * float(1 + (n * 7 + i) % 19) / 20.0f;
                // One twentieth above the level, so the highest peak reaches exactly the top of
                // the span.
                note.peak = note.level + range / 20.0f;
            }
        // Counting happens before t0, so it stays out of the timed drawing.
        const auto [b, p] = drawn(settings, analyzer, renderer.geometry());
        bars += b;
        peaks += p;
        const auto t0 = Clock::now();
        renderer.draw(back);
        // GDI batches calls, and flushing inside the timed span charges their completion to the
        // drawing.
        GdiFlush();
        drawing += Clock::now() - t0;
    }
    // `ticks` is at least 1, as main clamps it, so the averages never divide by zero.
    return {micros(drawing) / ticks, double(bars) / ticks, double(peaks) / ticks};
}

// Where the drawing phase's time goes: the same ticks with one kind of element taken away at
// a time; each difference is what that kind costs.
void drawing_by_kind(orvex::core::Host& host, TimedStream& timed, quenby::SpectrumSettings& settings,
                     quenby::SpectrumAnalyzer& analyzer, quenby::SpectrumRenderer& renderer,
                     const quenby::Surface& back, int ticks) {
    // The width and height are taken from the back buffer, so each relayout keeps the view's size
    // and changes only what the settings draw.
    const auto [width, height] = std::pair{back.width(), back.height()};
    // The renderer's layout reflects the settings at the time it is made, so every change of flags
    // or style below is followed by a relayout before the next run.
    auto relayout = [&] { renderer.layout(back, width, height); };
    const uint32_t flags = settings.flags;
    auto run = [&](Levels levels) {
        return drawing_only(host, timed, settings, analyzer, renderer, back, ticks, levels);
    };
    // Each run advances playback and updates the levels again, so the runs see neighbouring
    // stretches of the chord rather than identical levels.
    const DrawingFigure all = run(Levels::playing);
    // Removing peaks makes all - no_peaks the cost of the peaks. Removing grid lines as well makes
    // no_peaks - bars_keys the cost of the grid.
    settings.flags = flags & ~quenby::peaks;
    relayout();
    const double no_peaks = run(Levels::playing).micros;
    settings.flags = flags & ~(quenby::peaks | quenby::horizontal_gridlines | quenby::vertical_gridlines);
    relayout();
    const double bars_keys = run(Levels::playing).micros;
    // Silence with peaks and grid lines off leaves only the key columns, and bars_keys - keys is
    // then the cost of the bars.
    const double keys = run(Levels::silent).micros;
    // Restores the caller's flags before the lit and style runs, which start from the full set.
    settings.flags = flags;
    relayout();
    std::printf(
        "drawing by kind, microseconds per tick: all %.1f = key columns %.1f + bars %.1f + grid lines %.1f + "
        "peaks %.1f (%.1f bars and %.1f peaks drawn per tick)\n",
        all.micros, keys, bars_keys - keys, no_peaks - bars_keys, all.micros - no_peaks, all.bars, all.peaks);
    const DrawingFigure lit = run(Levels::all_lit);
    std::printf("every note lit: %.1f (%.1f bars and %.1f peaks per tick)\n", lit.micros, lit.bars, lit.peaks);
    std::printf("drawing by style, every note lit (peaks by style, then with the peak colour):");
    const uint8_t style = settings.bar_style;
    // Bar styles 0 to 5 are each timed with every note lit. The original style is put back
    // afterwards.
    for (uint8_t s = 0; s < 6; ++s) {
        settings.bar_style = s;
        relayout();
        std::printf(" %u: %.1f", unsigned(s), run(Levels::all_lit).micros);
    }
    settings.bar_style = style;
    // The peak colour flag is added on top of the original flags and removed again, so the
    // settings leave this function as they came in.
    settings.flags = flags | quenby::use_peak_color;
    relayout();
    std::printf("; peak colour: %.1f\n", run(Levels::all_lit).micros);
    settings.flags = flags;
    relayout();
}

void tick_figures(orvex::core::Host& host, HWND window, int ticks) {
    quenby::SpectrumSettings settings{};
    quenby::load_preset(settings, 1);
    settings.font = quenby::test::test_font();
    quenby::SpectrumAnalyzer analyzer(settings);
    quenby::SpectrumRenderer renderer(settings, analyzer);
    orvex::service_ptr_t<orvex::visualisation_stream> stream;
    // Takes the host's visualisation stream, which TimedStream then wraps.
    orvex::standard_api_create_t<orvex::visualisation_manager>()->create_stream(stream, 1);
    TimedStream timed(*stream);

    constexpr int width = 900, height = 300;
    HDC screen = GetDC(window);
    quenby::Surface back;
    // The back buffer and the layout must exist before the first draw, and both use the 900 x 300
    // size the summary prints.
    quenby::SpectrumRenderer::make_back_buffer(back, screen, width, height);
    renderer.layout(back, width, height);
    // The floor's bare copies: from a bitmap like the view's back buffer, and from a bitmap
    // compatible with the screen, both holding the view's picture (a section never written
    // would read the same page of zeros over and over).
    quenby::Surface plain, compatible;
    quenby::SpectrumRenderer::make_back_buffer(plain, screen, width, height);
    compatible.create(screen, width, height);
    for (const quenby::Surface* floor_source : {&plain, &compatible})
        BitBlt(floor_source->dc(), 0, 0, width, height, back.dc(), 0, 0, SRCCOPY);

    Clock::duration analysis{}, drawing{}, copy{}, floor{}, compatible_floor{};
    for (int i = 0; i < ticks; ++i) {
        advance(host);
        // A snapshot of the host's running time, so the subtraction below isolates this tick's
        // host share.
        const Clock::duration host_before = timed.spent;
        auto t0 = Clock::now();
        analyzer.update(25, timed);
        auto t1 = Clock::now();
        renderer.draw(back);
        auto t2 = Clock::now();
        // The copy of the drawn picture to the screen, flushed so the blit's completion lands
        // inside t2 to t3.
        BitBlt(screen, 0, 0, width, height, back.dc(), 0, 0, SRCCOPY);
        GdiFlush();
        auto t3 = Clock::now();
        // The two floor copies use the same size and flush as the real copy, so only the source
        // bitmap differs between them.
        BitBlt(screen, 0, 0, width, height, plain.dc(), 0, 0, SRCCOPY);
        GdiFlush();
        auto t4 = Clock::now();
        BitBlt(screen, 0, 0, width, height, compatible.dc(), 0, 0, SRCCOPY);
        GdiFlush();
        auto t5 = Clock::now();
        // The update time minus the time spent inside the stream: what remains is quenby's own
        // level and peak phases.
        analysis += (t1 - t0) - (timed.spent - host_before);
        drawing += t2 - t1;
        copy += t3 - t2;
        floor += t4 - t3;
        compatible_floor += t5 - t4;
    }
    ReleaseDC(window, screen);
    // host_us is read before drawing_by_kind, whose runs add more to `spent`. Moving it after that
    // call would inflate the figure.
    const double host_us = micros(timed.spent) / ticks, analysis_us = micros(analysis) / ticks;
    const double drawing_us = micros(drawing) / ticks, copy_us = micros(copy) / ticks;
    std::printf("tick, %d ticks, N = 8192 stereo, 88 notes at %d x %d, microseconds per tick:\n", ticks, width, height);
    std::printf("  host spectrum %8.1f\n  analysis      %8.1f\n  drawing       %8.1f\n  copy          %8.1f\n", host_us,
                analysis_us, drawing_us, copy_us);
    std::printf("  whole tick    %8.1f   (drawing + copy %.1f; without the host's spectrum %.1f)\n",
                host_us + analysis_us + drawing_us + copy_us, drawing_us + copy_us, analysis_us + drawing_us + copy_us);
    std::printf("  floor: a bare BitBlt of the client area %.1f (from a bitmap compatible with the screen %.1f)\n",
                micros(floor) / ticks, micros(compatible_floor) / ticks);
    // A non-null bits() is taken to mean a 32-bit section that the renderer writes directly.
    std::printf("  back buffer: %s\n", back.bits() ? "32-bit section, drawn without GDI" : "compatible bitmap, GDI");
    drawing_by_kind(host, timed, settings, analyzer, renderer, back, ticks);
}

// The view is created and sized once before the counts start.
void object_counts(orvex::core::Host& host, HWND window) {
    BenchViewHost view_host;
    quenby::SpectrumWindow view(view_host);
    view.create(window);
    SetWindowPos(view.window(), nullptr, 0, 0, 900, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    UpdateWindow(view.window());
    // A short round of each first: what the system caches on first use (edge pens, fonts of
    // a size) is not the view's.
    for (int i = 0; i < 4; ++i) {
        // The size changes each round, so every warm-up resize really relays out the view.
        SetWindowPos(view.window(), nullptr, 0, 0, 700 + i, 250 + i, SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(view.window());
        auto blob = quenby::preset_blob(1 + i % 2);
        orvex::stream_reader_memory reader(blob.data(), blob.size());
        view.load_settings(reader);
        UpdateWindow(view.window());
    }
    // The baselines are read only after the warm-up, so objects created on first use are not
    // counted as growth.
    const DWORD gdi0 = quenby::test::gdi_objects(), user0 = quenby::test::user_objects();
    for (int i = 0; i < 10000; ++i) {
        advance(host);
        view.update(25, true);
        // Paints every 50th tick, which also exercises the paint path between ticks.
        if (i % 50 == 0) UpdateWindow(view.window());
    }
    const DWORD gdi1 = quenby::test::gdi_objects();
    for (int i = 0; i < 1000; ++i) {
        // Sizes cycle through 600 to 899 by 200 to 299, so consecutive resizes always differ.
        SetWindowPos(view.window(), nullptr, 0, 0, 600 + i % 300, 200 + i % 100, SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(view.window());
    }
    const DWORD gdi2 = quenby::test::gdi_objects();
    for (int i = 0; i < 100; ++i) {
        // Alternates presets 1 and 2, so each load really changes the settings.
        auto blob = quenby::preset_blob(1 + i % 2);
        orvex::stream_reader_memory reader(blob.data(), blob.size());
        view.load_settings(reader);
        UpdateWindow(view.window());
    }
    std::printf("GDI objects: %lu before, %lu after 10000 ticks, %lu after 1000 resizes, %lu after 100 loads\n", gdi0,
                gdi1, gdi2, quenby::test::gdi_objects());
    std::printf("USER objects: %lu before, %lu after\n", user0, quenby::test::user_objects());
    DestroyWindow(view.window());
}

// Runs the message loop for `seconds` while playback moves on, waking only for messages
// or every 100 ms; answers the process's CPU time meanwhile.
double loop_cpu(orvex::core::Host& host, int seconds) {
    const double cpu0 = process_cpu_seconds();
    const DWORD start = GetTickCount();
    DWORD last = start;
    // Unsigned subtraction of tick counts stays correct across a wrap of GetTickCount.
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        // Returns at the first message or after at most 100 ms, so playback still moves on about
        // ten times a second while nothing arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        const DWORD now = GetTickCount();
        if (host.playback().position() > 100) host.playback().seek(1.0);
        // Playback advances by the real time since the last wake, so it keeps pace with the clock
        // whatever the wake rate.
        host.playback().advance((now - last) / 1000.0);
        last = now;
    }
    return process_cpu_seconds() - cpu0;
}

void hidden_cpu(orvex::core::Host& host, HWND window, int seconds) {
    // Measured first, with no view, to give the process's own cost of the same loop.
    const double baseline = loop_cpu(host, seconds);
    BenchViewHost view_host;
    quenby::SpectrumWindow view(view_host);
    view.create(window);
    SetWindowPos(view.window(), nullptr, 0, 0, 900, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    UpdateWindow(view.window());
    // The pump lets the view receive messages after being shown, so its timer has had the chance
    // to start.
    quenby::test::pump(500);
    // stop_timer's result is read as whether the timer was running. start_timer right after
    // restores it, so the hidden run begins with the timer on.
    const bool ticking = view.stop_timer();
    view.start_timer();
    ShowWindow(view.window(), SW_HIDE);
    const double hidden = loop_cpu(host, seconds);
    std::printf(
        "process CPU time over %d s of playing: %.3f s with the view hidden (timer %s at the start, %s at the "
        "end), %.3f s with no view at all\n",
        seconds, hidden, ticking ? "running" : "stopped", view.stop_timer() ? "running" : "stopped", baseline);
    DestroyWindow(view.window());
}

}  // namespace

int main(int argc, char** argv) {
    // Clamped to at least 1 tick, because every per-tick average divides by it. A hidden time of 0
    // skips the hidden run.
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;
    const int hidden_seconds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 30;
    orvex::core::Host host;
    host.set_report([](const std::string&) {});
    orvex::component_entry(&host.registry(), GetModuleHandleW(nullptr), 76);
    const std::string wav = "bench_quenby_chord.wav";
    // Writes the WAV file that the library then loads as the only track played.
    quenby::write_chord_wav(wav, {48, 52, 55, 64}, 120.0, 0.2);
    host.library().add_path(wav);
    const uint32_t playlist = host.playlists().create_playlist("bench", 5, ~0u);
    orvex::metadb_handle_list items;
    // The first and only item added to the library.
    items.add_item(host.library().items()[0].get_ptr());
    host.playlists().playlist_insert_items(playlist, 0, items, orvex::bit_array_false());
    host.playback().play(playlist, 0);

    // The same size as the drawn area, so the copies to the screen cover the whole client area.
    HWND window = make_window(900, 300);
    quenby::test::pump(100);
    tick_figures(host, window, ticks);
    object_counts(host, window);
    if (hidden_seconds > 0) hidden_cpu(host, window, hidden_seconds);
    host.playback().stop();
    DestroyWindow(window);
    // Removes the WAV file written at the start, after playback has stopped.
    std::remove(wav.c_str());
    return 0;
}
