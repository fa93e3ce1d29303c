#pragma once
// Connects the helpers that cannot reach the request path themselves: the one-page query
// (foundation/) goes out as REQ_QUERY through SendRequest, and the data gateway creates the local
// cache database with the administration's schema.
void InstallRequestRoad();
