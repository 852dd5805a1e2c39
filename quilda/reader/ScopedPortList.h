#pragma once

#include "text/clist_io.h"

// A port list owned for the time of one scope.
struct ScopedPortList
{
    clist_io* list = create_clist_io();
    ScopedPortList() = default;
    ScopedPortList(const ScopedPortList&) = delete;
    ScopedPortList& operator=(const ScopedPortList&) = delete;
    ~ScopedPortList() { io_list_delete(&list); }
};
