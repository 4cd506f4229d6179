// What the add-in asks of the host: its own path, the edition and mode, the current model and
// its units; and the toolkit layer's binding.

#include "model.h"

#include <sys/stat.h>

using namespace vyx::host;

extern "C" ProError ProToolkitApplExecPathGet(ProPath path)
{
    VYXHOST_CALL();
    if (path == nullptr)
        return PRO_TK_BAD_INPUTS;
    std::u16string w = to_u16(config().exec_path);
    if (w.empty())
        return PRO_TK_E_NOT_FOUND;
    if (w.size() >= PRO_PATH_SIZE)
        return PRO_TK_LINE_TOO_LONG;   // nothing written: the path does not fit
    std::copy(w.begin(), w.end(), path);
    path[w.size()] = 0;
    return PRO_TK_NO_ERROR;
}

extern "C" ProBoolean ProIsPTModeler(void)
{
    faults().count_only(__func__);   // a boolean cannot fail: a fault for any call waits for the next one
    return config().pt_modeler ? PRO_B_TRUE : PRO_B_FALSE;
}

extern "C" ProError ProModeCurrentGet(ProMode *mode)
{
    VYXHOST_CALL();
    if (mode == nullptr)
        return PRO_TK_BAD_INPUTS;
    *mode = config().mode;
    return PRO_TK_NO_ERROR;
}

extern "C" void *pro_get_current_object(void)
{
    if (faults().hit(__func__) != 0)
        return nullptr;
    return handle_of(current_model());
}

extern "C" int prodb_get_model_units(void *model, int what, int *unit, double *factor, double *offset)
{
    if (faults().hit(__func__) != 0)
        return 0;
    Model *m = model_from_handle(static_cast<ProMdl>(model));
    if (m == nullptr || what != 0 || unit == nullptr)
        return 0;
    *unit = m->units;
    double mm = 1.0;
    switch (m->units) {
    case PRODB_UNIT_INCH:
        mm = 25.4;
        break;
    case PRODB_UNIT_FOOT:
        mm = 304.8;
        break;
    case PRODB_UNIT_CM:
        mm = 10.0;
        break;
    case PRODB_UNIT_M:
        mm = 1000.0;
        break;
    default:
        break;
    }
    if (factor != nullptr)
        *factor = mm;
    if (offset != nullptr)
        *offset = 0.0;
    return 1;
}

extern "C" int ProToolkitMain(int argc, char *argv[])
{
    VYXHOST_CALL();
    (void)argc;
    (void)argv;
    transcript().add("host", "ProToolkitMain: the host runs the plug-in in DLL mode; no stand-alone start");
    return PRO_TK_BAD_CONTEXT;
}

extern "C" ProError vyxtk_host_info(VyxtkHostInfo *info)
{
    VYXHOST_CALL();
    if (info == nullptr)
        return PRO_TK_BAD_INPUTS;
    info->interface_version = VYXTK_INTERFACE_VERSION;
    info->text_dir = config().text_dir.c_str();
    info->language = config().language.c_str();
    return PRO_TK_NO_ERROR;
}

extern "C" ProError vyxtk_directories_set(const char *message_dir, const char *menu_dir)
{
    VYXHOST_CALL();
    if (message_dir == nullptr || menu_dir == nullptr)
        return PRO_TK_BAD_INPUTS;
    struct stat st;
    if (stat(message_dir, &st) != 0 || !S_ISDIR(st.st_mode) || stat(menu_dir, &st) != 0 || !S_ISDIR(st.st_mode))
        return PRO_TK_INVALID_DIR;
    config().message_dir = message_dir;
    config().menu_dir = menu_dir;
    return PRO_TK_NO_ERROR;
}
