#pragma once
// How the rows of a spreadsheet import reach the data service. Stand-alone the request carries
// them to the program's own service as they are. To lumo-server they go in parts
// (data/ImportParts), each request well under the server's limit, and a last request imports them
// all in one transaction; meanwhile the status bar keeps the import's own texts, not those of each
// transfer. A part is never sent twice and the last request not either (the transport's rule):
// its lost reply says that the outcome is unknown, a lost part's reply only fails (nothing is
// stored before the last request).
#include "data/RequestPath.h"

#include <functional>

class CGetData;
class CSendData;

// request: a REQ_IMPORT_ROWS request with its ImportRows. progress(sent, total), when given, is
// called after each part with the rows sent so far. Returns as SendRequest does; the reply is the
// import's (or that of the part that failed). box: whether the request path shows a failure in a
// box of its own (the import dialog tells the failure in its own box instead).
int SendImportRows(CGetData &reply, CSendData &request, const std::function<void(int sent, int total)> &progress = {},
                   FailureBox box = FailureBox::Shown);
