#include "services/AndroidBilling.h"

StoreBilling& AndroidBilling::client()
{
    // Never destroyed: the store's callbacks hold it.
    static StoreBilling* billing = new StoreBilling(true);
    return *billing;
}

void AndroidBilling::reset()
{
    client().m_billingClient.reset();
    client().m_isClientReady = false;
}
