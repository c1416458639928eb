// The screen's scale: how many pixels the dialogs use for one pixel of a
// 96-DPI screen. Measured once per loaded module, at the first dialog that
// needs it, and never refreshed.
#pragma once

#include <windows.h>

class CDpiScale {
public:
    // Constant-initialised: the values below hold from the moment the module
    // is loaded until EnsureInitialized has run.
    constexpr CDpiScale() = default;
    CDpiScale(const CDpiScale&) = delete;
    CDpiScale& operator=(const CDpiScale&) = delete;

    // Reads the screen's pixels per inch the first time it is called, on
    // whichever thread comes first; every other caller waits for that one
    // and then sees its values. Every dialog calls it before it reads the
    // scale.
    void EnsureInitialized();

    // Sets the values from measured pixels per inch (0 or less counts as
    // 96). EnsureInitialized passes what the screen reports; on its own,
    // for an object that no other thread uses.
    void InitializeFrom(int dpiX, int dpiY);

    // The scale in percent, from the horizontal scale, never below 100.
    int Percent() const { return m_percent; }
    double ScaleX() const { return m_scaleX; }  // LOGPIXELSX / 96
    double ScaleY() const { return m_scaleY; }  // LOGPIXELSY / 96
    bool IsInitialized() const { return m_initialized; }

private:
    static BOOL CALLBACK InitializeOnce(PINIT_ONCE once, PVOID self, PVOID* context);

    int m_percent = 100;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    bool m_initialized = false;
    INIT_ONCE m_once = INIT_ONCE_STATIC_INIT;
};

extern CDpiScale g_dpiScale;
