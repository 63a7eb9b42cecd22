// TeskCodeHost: renders code-animation pages offscreen for the editor and hands their frames
// over through a shared frame block.
#include "codehost/ChromiumBrowser.h"
#include "codehost/HostRun.h"

int main(int argc, char** argv)
{
    tesk::codehost::ChromiumBrowser browser;
    return tesk::codehost::runHost(argc, argv, browser, 0, 1);
}
