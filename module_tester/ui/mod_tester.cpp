/*
 * Controller of the module tester window. Its load only calls the form's own load handler.
 */
#include "module_tester/ui/mod_tester.h"

#include "module_tester/ui/mod_tester_form.h"

namespace ostrel {

ModTester::ModTester(ModTesterForm& form, EditorServices& services) : form_(form), services_(services) {}

void ModTester::formLoad() {
    form_.Form_Load();
}

} // namespace ostrel
