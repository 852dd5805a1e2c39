/*
 * Fills in two WindowEntry records, one for the chip dialog in the Project menu and one for the
 * block wizard in Tools, and adds both to the registry. No window is built at registration: the
 * hooks run later, when a window is created, re-texted or told of a project. The lambdas capture
 * nothing and receive what they need as arguments, so the entries depend on no local state here.
 */
#include "wizards/WizardWindows.h"

#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "resources/ProgramIcons.h"
#include "wizards/BlockWizardWindow.h"
#include "wizards/ChipSettingsWindow.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowRegistry.h"

namespace {

WindowEntry chipEntry()
{
    WindowEntry entry;
    entry.id = QLatin1String(kChipSettingsWindowId);
    entry.menu = WindowMenu::Project;
    entry.position = 10;
    entry.text = [](const Locale& texts) { return texts.mainWindow.menuesAndActions.Project_SelectChip; };
    entry.icon = [](const ProgramIcons& icons) { return QIcon(icons.fpga); };
    entry.create = [](const WindowContext& context) -> QWidget* {
        auto* dialog = new ChipSettingsWindow(1, context.programData, context.parent);
        // Projects opened from now on ask this dialog when their chip is unknown.
        if (context.session)
            context.session->setChipChooser(dialog);
        return dialog;
    };
    entry.updateLocale = WindowEntry::on<ChipSettingsWindow>([](ChipSettingsWindow* dialog) { dialog->updateLocale(); });
    // Each step from dialog to session to project yields null when the one before it is missing. A
    // project without a chip therefore leaves the dialog's current selection as it was.
    entry.applyProject = [](QWidget* widget, bool) {
        auto* dialog = dynamic_cast<ChipSettingsWindow*>(widget);
        const ProjectSession* session = dialog ? ProjectSession::of(dialog->getProgramData()) : nullptr;
        const ProjectData* project = session ? session->project() : nullptr;
        if (!project || !project->kelProjectChip)
            return;
        dialog->setFamily(project->kelProjectChip->chip_family);
        dialog->setChip(project->kelProjectChip->chip_name);
    };
    return entry;
}

WindowEntry blockWizardEntry()
{
    WindowEntry entry;
    entry.id = QLatin1String(kBlockWizardWindowId);
    entry.menu = WindowMenu::Tools;
    entry.position = 100;
    entry.separatorBefore = true;
    entry.onToolBar = true;
    entry.text = [](const Locale& texts) { return texts.mainWindow.menuesAndActions.Tools_BlockWizard; };
    entry.icon = [](const ProgramIcons& icons) { return QIcon(icons.cell); };
    entry.create = [](const WindowContext& context) -> QWidget* {
        return new BlockWizardWindow(context.programData, context.parent);
    };
    entry.updateLocale = WindowEntry::on<BlockWizardWindow>([](BlockWizardWindow* wizard) { wizard->updateLocale(); });
    // The flag for a newly made project is ignored, so a created and an opened project both
    // reinitialise the wizard.
    entry.applyProject = [](QWidget* widget, bool) {
        if (auto* wizard = dynamic_cast<BlockWizardWindow*>(widget))
            wizard->reinit();
    };
    return entry;
}

} // namespace

void registerWizardWindows(WindowRegistry& registry)
{
    registry.add(chipEntry());
    registry.add(blockWizardEntry());
}
