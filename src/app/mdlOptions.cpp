#include "app/mdlOptions.h"

AppOptionsRecord& AppOptions()
{
    static AppOptionsRecord record;
    return record;
}
