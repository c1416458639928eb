// Resource ids of the installer launcher. Included by windres and C++.
#pragma once

#define IDD_LAUNCHER_PROGRESS 101
#define IDI_LAUNCHER 103
#define IDC_LAUNCHER_PROGRESS 1002
