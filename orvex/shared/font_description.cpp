/*
 * Converts the packed font description to and from LOGFONTW, creates fonts from it and runs the
 * system font picker on it. Face names are UTF-8 in the description and UTF-16 in the LOGFONTW.
 * popup_dialog answers from the test seam's script instead when the seam is enabled.
 */
#include <windows.h>
// after windows.h, which it builds on
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "orvex/shared/modal_guard.h"
#include "orvex/shared/seam.h"
#include "orvex/shared/wide.h"

using namespace orvex::shared;

namespace {

std::string face_name(const t_font_description& d) {
    // The stored face need not be terminated; the scan stops at the array's end.
    return std::string(d.m_facename, strnlen(d.m_facename, sizeof d.m_facename));
}

LOGFONTW to_logfont(const t_font_description& d) {
    LOGFONTW lf{};
    lf.lfHeight = d.m_height;
    lf.lfWeight = d.m_weight;
    lf.lfItalic = d.m_italic;
    lf.lfCharSet = d.m_charset;
    lf.lfQuality = d.m_quality;
    lf.lfPitchAndFamily = d.m_pitch_family;
    const std::wstring face = to_wide(face_name(d));
    // At most LF_FACESIZE - 1 characters go into the zeroed structure, so the face stays
    // terminated.
    std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

}  // namespace

HFONT t_font_description::create() const {
    const LOGFONTW lf = to_logfont(*this);
    return CreateFontIndirectW(&lf);
}

t_font_description t_font_description::g_from_logfont(const LOGFONTW& lf) {
    t_font_description d;
    d.m_height = lf.lfHeight;
    // The weight is clamped to 0..1000 so that it fits the 16-bit field.
    d.m_weight = uint16_t(std::clamp<LONG>(lf.lfWeight, 0, 1000));
    d.m_italic = lf.lfItalic ? 1 : 0;
    d.m_charset = lf.lfCharSet;
    d.m_quality = lf.lfQuality;
    d.m_pitch_family = lf.lfPitchAndFamily;
    const std::string face = from_wide(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
    // Keep the terminating zero; a cut falls before a character, never inside one.
    size_t length = std::min(face.size(), sizeof d.m_facename - 1);
    while (length > 0 && length < face.size() && (static_cast<unsigned char>(face[length]) & 0xC0) == 0x80) --length;
    // E.g. a 70-byte face whose byte 65 continues a character is cut back to that character's lead
    // byte; the default description's zeroed name supplies the terminator.
    std::memcpy(d.m_facename, face.data(), length);
    return d;
}

t_font_description t_font_description::g_from_font(HFONT font) {
    LOGFONTW lf{};
    if (!font || GetObjectW(font, sizeof lf, &lf) == 0) return t_font_description{};
    return g_from_logfont(lf);
}

bool t_font_description::popup_dialog(HWND owner) {
    if (seam().enabled) {
        seam_record("t_font_description::popup_dialog", face_name(*this).c_str(), static_cast<long long>(m_height));
        auto answer = take_answer(seam().font_answers);
        // No answer or a refusal counts as cancelled; an acceptance without a font keeps this
        // description but still answers true.
        if (!answer || !answer->first) return false;
        if (answer->second) *this = *answer->second;
        return true;
    }
    LOGFONTW lf = to_logfont(*this);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST;
    ModalScope scope;
    if (!ChooseFontW(&cf)) return false;
    *this = g_from_logfont(lf);
    return true;
}
