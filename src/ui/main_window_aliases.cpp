// The device alias editor: changes are saved and drop the preview at once.

#include "ui/device_alias_editor.h"
#include "ui/main_window.h"

namespace arkistomo {

void PhotoSorterApp::open_device_alias_editor() {
    if (busy_) return;
    alias_editor_ = new DeviceAliasEditor(settings_.device_aliases(), *dialogs_, [this] {
        save_user_settings();
        invalidate_preview(QStringLiteral("Laitenimiä muutettiin – tee uusi esikatselu."));
    }, this);
    alias_editor_->show();
}

}  // namespace arkistomo
