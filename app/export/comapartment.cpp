#include "comapartment.h"

ComApartment::ComApartment()
{
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already initialised here, and counted, so it is undone as well.
    // RPC_E_CHANGED_MODE: the thread is in the multithreaded apartment, which
    // serves as well; that initialisation is someone else's.
    initialised = SUCCEEDED(result);
    ready = initialised || result == RPC_E_CHANGED_MODE;
}

ComApartment::~ComApartment()
{
    if (initialised)
        CoUninitialize();
}
