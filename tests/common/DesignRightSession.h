#pragma once
// The logged-in user has the design right while the guard lives, as an administrator's login
// gives it: the stand-alone data service then runs his requests in full (design edits, rules,
// system settings), as the application server does for such a session.
#include "foundation/Session.h"

class DesignRightSession {
public:
    DesignRightSession() : m_saved(g_nMayDesign) { g_nMayDesign = 1; }
    ~DesignRightSession() { g_nMayDesign = m_saved; }
    DesignRightSession(const DesignRightSession &) = delete;
    DesignRightSession &operator=(const DesignRightSession &) = delete;

private:
    int m_saved;
};
