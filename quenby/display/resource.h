#pragma once
// Dialog templates of quenby.dll.
#define IDD_SPECTRUM_VIEW 1
#define IDD_ACTIVATION_FLASH 2
