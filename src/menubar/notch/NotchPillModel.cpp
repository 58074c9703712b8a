/*
 * Maps a mount state to its colour name; unmounted, or a value outside the listed states, ends at
 * the gray return.
 */
#include "menubar/notch/NotchPillModel.h"

HUDTint stateTint(VolumeMountState state)
{
    switch (state) {
    case VolumeMountState::mountedReadWrite:
        return HUDTint::green;
    case VolumeMountState::mountedReadOnly:
        return HUDTint::orange;
    case VolumeMountState::dirtyLocked:
        return HUDTint::red;
    case VolumeMountState::unmounted:
        break;
    }
    return HUDTint::gray;
}
