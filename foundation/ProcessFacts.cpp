/*
 * Creates the one shared record, its program folder filled at static initialisation.
 */
#include "foundation/ProcessFacts.h"

#include "platform/ProgramDir.h"

ProcessFacts g_process{GetProgramDir()};
