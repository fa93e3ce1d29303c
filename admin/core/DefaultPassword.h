#pragma once
// Moved to admin/digest; this path stays for callers that still include it.
#include "admin/digest/DefaultPassword.h"
