#pragma once
// The module tester's controller: connects ModTesterForm's controls to the batch changes and
// patches of core. ModTesterForm only creates and holds the controls.

#include <QObject>

#include "shell/ui/editor_services.h"

namespace ostrel {

class ModTesterForm;

class ModTester final : public QObject {
    Q_OBJECT
  public:
    ModTester(ModTesterForm& form, EditorServices& services);

    // The window's load: the batch types of ComboBatchType.
    void formLoad();

  private:
    ModTesterForm& form_;
    EditorServices& services_;
};

} // namespace ostrel
