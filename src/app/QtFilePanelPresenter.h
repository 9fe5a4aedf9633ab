#pragma once
#include "model/FilePanel.h"

namespace kestrune {

// The store's file panels as Qt file dialogs: window-modal on the given
// window's widget, application-modal without one.
class QtFilePanelPresenter final : public FilePanelPresenter {
public:
    void present(const FilePanelRequest& request, QWindow* window, FilePanelCompletion completion) override;
};

} // namespace kestrune
