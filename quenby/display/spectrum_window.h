#pragma once
// The spectrum view: a child dialog window that a hosting wrapper places in its host's
// layout. It owns the settings, the per-note records, the back buffer and bar image, the
// tooltip and the update timer; it follows playback and pulls the spectrum on its timer.
#include <windows.h>
// HDROP; WIN32_LEAN_AND_MEAN leaves the shell declarations out of windows.h.
#include <shellapi.h>

#include <cstdint>

#include "host/playback.h"
#include "host/streams.h"
#include "host/visualisation.h"
#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/display/gdi.h"
#include "quenby/display/options_dialog.h"
#include "quenby/display/renderer.h"
#include "quenby/settings/spectrum_settings.h"

namespace quenby {

inline constexpr UINT_PTR update_timer_id = 0xC0FFEE;
inline constexpr DWORD unseen_limit_ms = 5000;
inline constexpr uint32_t view_play_flags = 0x1D;  // starting, stop, seek, pause

// The wrapper around a view: its default font and its handling of the view's messages.
class ViewHost {
public:
    // The host's font for the view, as a font description.
    virtual FontBlock default_font() = 0;
    // Sees every message first; true when it handled it (`result` is the message's result).
    virtual bool before_message(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // Sees what the view leaves unhandled.
    virtual bool after_message(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // After the window's final message. The view may be gone when this returns.
    virtual void window_gone() {}

protected:
    ~ViewHost() = default;
};

class SpectrumWindow final : public orvex::play_callback, public SettingsOwner {
public:
    explicit SpectrumWindow(ViewHost& host);
    SpectrumWindow(const SpectrumWindow&) = delete;
    SpectrumWindow& operator=(const SpectrumWindow&) = delete;
    ~SpectrumWindow();

    // Builds the window inside `parent`; raises exception_out_of_memory when it cannot.
    void create(HWND parent);
    HWND window() const { return window_; }

    void load_settings(orvex::stream_reader& reader);
    void save_settings(orvex::stream_writer& writer) const;
    const SpectrumSettings& settings() const { return settings_; }
    // The options dialog edits the settings in place.
    SpectrumSettings& settings() { return settings_; }

    // Geometry and static picture; with `invalidate` the whole window is repainted.
    void layout(bool invalidate);
    // Level, peak and drawing phases: elapsed_ms > 0 a tick, -1 levels only, 0 a redraw.
    void update(int32_t elapsed_ms, bool invalidate);
    void start_timer();
    // True when a timer was running.
    bool stop_timer();
    void reset_levels();
    void update_tooltip();
    void apply_edge_style();
    void open_options();
    void toggle_fullscreen();
    void refresh_default_font();
    // The labels are drawn with `font`: unless custom_font is set it becomes the wrapper's
    // default font here, after every change of the settings. Answers whether it did.
    bool follow_default_font();
    // The note under the mouse keeps its place; its name, frequency or the tooltips flag may
    // have changed.
    void refresh_tooltip();
    // Both bitmaps, bar image first; the next paint rebuilds them.
    void free_bitmaps();

    // For tests and the hosting wrappers.
    const SpectrumAnalyzer& analyzer() const { return analyzer_; }
    SpectrumAnalyzer& analyzer() { return analyzer_; }
    const SpectrumRenderer& renderer() const { return renderer_; }
    const Surface& back_buffer() const { return back_buffer_; }
    HWND tooltip() const { return tooltip_; }
    SpectrumOptionsDialog& options() { return options_; }
    int hover_note() const { return hover_note_; }

    // play_callback
    void on_playback_starting(int command, bool paused) override;
    void on_playback_new_track(orvex::metadb_handle*) override {}
    void on_playback_stop(int reason) override;
    void on_playback_seek(double time) override;
    void on_playback_pause(bool paused) override;
    void on_playback_edited(orvex::metadb_handle*) override {}
    void on_playback_dynamic_info(const void*) override {}
    void on_playback_dynamic_info_track(const void*) override {}
    void on_playback_time(double) override {}
    void on_volume_change(float) override {}

    // SettingsOwner
    void reapply_settings() override;

private:
    static INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    bool handle(UINT message, WPARAM wp, LPARAM lp, LRESULT& result);
    void on_size(LPARAM lp);
    void on_paint();
    void on_timer();
    void on_mouse_move(LPARAM lp);
    void on_drop_files(HDROP drop);
    void on_destroy();
    void set_tooltip_active(bool active);

    ViewHost& host_;
    HWND window_ = nullptr;
    SpectrumSettings settings_{};
    SpectrumAnalyzer analyzer_{settings_};
    SpectrumRenderer renderer_{settings_, analyzer_};
    int client_width_ = 0, client_height_ = 0;
    Surface back_buffer_;
    HWND tooltip_ = nullptr;
    DWORD last_paint_ = 0;
    DWORD last_tick_ = 0;
    int hover_note_ = -1;
    orvex::service_ptr_t<orvex::visualisation_stream> stream_;
    bool playback_registered_ = false;
    SpectrumOptionsDialog options_{*this};
};

}  // namespace quenby
