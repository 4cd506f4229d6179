#pragma once

// Selections: the host's picks (valid until the next ProSelect) and the add-in's own copies.

#include "model.h"

namespace vyx::host {

struct Selection {
    bool host_owned = false;   // a pick of ProSelect (the host's; not to be freed by the add-in)
    ProModelitem item{};
    Vec3 point{};
};

// The selection a handle stands for, or nullptr for a stale or foreign handle.
Selection *selection_of(ProSelection handle);
// A new selection; host_owned ones are dropped by the next ProSelect.
ProSelection new_selection(const Selection &s);
// Forgets a selection the host made for itself (a value's); nothing for an unknown handle.
void drop_selection(ProSelection handle);
// The surface a handle stands for, in the open model, or nullptr.
Surface *surface_of(ProSurface handle);
ProSurface surface_handle(int surface_id);

}  // namespace vyx::host
