// Everything of the Windows interfaces this platform layer offers, in one include.
#pragma once

#include "platform/CommDlg.h"
#include "platform/WinBase.h"
#include "platform/WinGdi.h"
#include "platform/WinTypes.h"
#include "platform/WinUser.h"
