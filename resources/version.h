// The library's own version, for its VERSIONINFO.
#pragma once

#define VANTREL_VERSION_COMMA 1, 0, 0, 0
#define VANTREL_VERSION_TEXT "1.0.0.0"
