#pragma once
// Which requests the application server lets through for whom.

// Every code but the user list, the login and the re-login needs a live session token.
bool NeedsSessionToken(int code);
// The administration codes: departments, users and rights, design tables, design slots, data
// clearing. A password change needs the design right only for another user's password.
bool NeedsDesignRight(int code);
