// GDI+ for as long as something uses it. The first session starts GDI+ and
// the last one to end shuts it down again, whichever threads they run on.
// Sessions belong to images and dialogs while they decode or draw: never to
// a global object, so GDI+ is never started or stopped under the loader
// lock.
#pragma once

class GdiPlusSession {
public:
    GdiPlusSession();
    ~GdiPlusSession();
    GdiPlusSession(const GdiPlusSession&) = delete;
    GdiPlusSession& operator=(const GdiPlusSession&) = delete;

    // False when GDI+ could not be started: nothing of it may be used then.
    bool Started() const { return m_started; }

    // How many sessions hold GDI+ now.
    static int Users();

private:
    bool m_started = false;
};
