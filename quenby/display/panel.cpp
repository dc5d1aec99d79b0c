/*
 * Adapts the spectrum view to the layout host's panel interface. The panel owns a SpectrumWindow
 * and acts as its ViewHost, forwards configuration streams to it, offers full-screen and options
 * commands in the host's menu, and creates, reparents or destroys the view's window. The panel
 * font service, used only when exactly one is registered, supplies the default font and reports
 * its changes. The panel registers as its listener once the window exists and deregisters on
 * destroy and in the destructor.
 */
#include "quenby/display/panel.h"

#include <cstring>
#include <functional>
#include <string>

#include "host/core_api.h"
#include "orvex/shared/shared.h"
#include "quenby/display/deferred_release.h"
#include "quenby/display/element.h"

namespace quenby {

namespace {

// A leaf menu node: no children, no description, a fixed name, and a stored function run on
// execute; a separator is given none.
class PanelMenuNode : public orvex::panel_menu_node {
public:
    PanelMenuNode(uint32_t type, const char* name, std::function<void()> run)
        : type_(type), name_(name), run_(std::move(run)) {}
    uint32_t get_type() override { return type_; }
    void get_display_data(orvex::string_out& name, uint32_t& flags) override {
        name.set_string(name_);
        flags = 0;
    }
    size_t get_children_count() override { return 0; }
    orvex::service_ptr_t<orvex::panel_menu_node> get_child(size_t) override { return nullptr; }
    bool get_description(orvex::string_out&) override { return false; }
    void execute() override {
        if (run_) run_();
    }

private:
    uint32_t type_;
    std::string name_;
    std::function<void()> run_;
};

// The font service when exactly one is registered.
orvex::service_ptr_t<orvex::panel_font_manager> single_font_service() {
    orvex::core_api* core = orvex::get_core();
    if (!core) return nullptr;
    orvex::service_class_ref cls = core->find_service_class(orvex::panel_font_manager::class_guid);
    // Zero or several registered font services both count as none, so default_font falls back to
    // the system font.
    if (!cls || core->get_service_count(cls) != 1) return nullptr;
    orvex::service_base* raw = nullptr;
    if (!core->create_service(cls, 0, raw) || !raw) return nullptr;
    orvex::service_ptr_t<orvex::panel_font_manager> out;
    out.attach(static_cast<orvex::panel_font_manager*>(raw));
    return out;
}

}  // namespace

SpectrumPanel::~SpectrumPanel() {
    // Registration happens only in create_or_transfer_window, after the window is made, so a panel
    // that never had a window has nothing to deregister.
    if (fonts_ && view_.window()) fonts_->deregister_listener(this);
}

void SpectrumPanel::set_config(orvex::stream_reader* reader, size_t size, orvex::abort_callback& abort) {
    // The limited reader confines loading to this panel's size bytes, and drain consumes whatever
    // load_settings left unread, so the host's stream is positioned past the whole block even when
    // fewer bytes were read.
    orvex::stream_reader_limited limited(*reader, size);
    view_.load_settings(limited);
    limited.drain(abort);
}

void SpectrumPanel::get_config(orvex::stream_writer* writer, orvex::abort_callback&) { view_.save_settings(*writer); }

void SpectrumPanel::get_menu_items(orvex::panel_menu_hook& hook) {
    if (!view_.window()) return;
    // Each menu closure holds the panel through self, so a command run later still finds the panel
    // alive.
    orvex::service_ptr_t<orvex::panel_window> self(this);
    auto add = [&hook](uint32_t type, const char* name, std::function<void()> run) {
        auto node = orvex::make_service<PanelMenuNode>(type, name, std::move(run));
        hook.add_node(node.get_ptr());
    };
    add(orvex::panel_menu_node::type_command, "Toggle Full-Screen Mode", [self, this] { view_.toggle_fullscreen(); });
    add(orvex::panel_menu_node::type_separator, "", nullptr);
    add(orvex::panel_menu_node::type_command, "Options", [self, this] { view_.open_options(); });
}

HWND SpectrumPanel::create_or_transfer_window(HWND parent, orvex::panel_host*) {
    // A panel that already has a window is being moved: the window is reparented, not recreated,
    // and the font service is not fetched again.
    if (HWND window = view_.window()) {
        SetParent(window, parent);
        return window;
    }
    fonts_ = single_font_service();
    view_.create(parent);
    if (fonts_) fonts_->register_listener(this);
    return view_.window();
}

void SpectrumPanel::destroy_window() {
    orvex::service_ptr_t<orvex::panel_window> self(this);
    // When release_later accepts the reference, self is detached so that this scope does not also
    // release it.
    if (release_later(self.get_ptr())) (void)self.detach();
    if (fonts_) fonts_->deregister_listener(this);
    if (HWND window = view_.window()) DestroyWindow(window);
}

FontBlock SpectrumPanel::default_font() {
    LOGFONTW lf{};
    if (fonts_)
        fonts_->get_font(orvex::panel_font_manager::font_panels, lf);
    else
        SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0);
    lf.lfHeight = scale_font_height(lf.lfHeight);
    const t_font_description font = t_font_description::g_from_logfont(lf);
    FontBlock out;
    // The description is copied as raw bytes into the fixed FontBlock; the renderer reads it back
    // the same way and checks with a static_assert that font_size matches.
    std::memcpy(out.data(), &font, font_size);
    return out;
}

void SpectrumPanel::on_font_changed(uint32_t changed) {
    // Only changes to the panels font matter; changes to other font categories are ignored.
    if (changed & orvex::panel_font_manager::changed_panels) view_.refresh_default_font();
}

}  // namespace quenby
