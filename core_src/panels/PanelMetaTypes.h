#pragma once
// Record pointers carried by the panels' signals, known to the meta-type
// system so that spies and queued connections can hold them.

#include "hdl/HDLFileData.h"
#include "sources/SubDirectory.h"

#include <QList>
#include <QMetaType>

Q_DECLARE_METATYPE(HDLFileData*)
Q_DECLARE_METATYPE(SubDirectory*)
Q_DECLARE_METATYPE(QList<SubDirectory*>)

// Registers the types above once.
void registerPanelMetaTypes();
