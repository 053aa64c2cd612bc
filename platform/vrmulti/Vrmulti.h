#pragma once
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/VrmHelpViewer.h"
#include "platform/vrmulti/VrmMessageSink.h"
#include "platform/vrmulti/VrmMessages.h"

#include <cstdint>

// The sound and instance service as the application object calls it: instances, broadcast,
// shared activities and folders, MIDI devices, thru, streams, recording and the audio monitor.
// Unless said otherwise 0 means success. Window handles are the instance's own numbers for its
// main window; messages for it arrive at the message sink.

using VrmWindow = uint64_t;
class VrmSession;

// Before the first call: where to meet the other instances and how the service sounds.
void Vrm_Configure(const VrmConfig& config);
// Starts the sound service when none listens yet, without waiting for it: the program goes on
// with its own start-up while the service comes up, and the first call finds it listening.
void Vrm_StartServiceEarly();
// Where posted messages go; null for the default queue.
void Vrm_SetMessageSink(VrmMessageSink* sink);
VrmMessageQueue& Vrm_DefaultMessageQueue();
// This process's session (tests open further sessions as further instances).
VrmSession& Vrm_Session();

// Non-zero registered, 0 refused (limit reached or no service).
int Vrm_RegisterAppProcess();
void Vrm_UnregisterAppProcess();
void Vrm_RegisterAppMainWnd(VrmWindow window);
int Vrm_GetProcessCount();
int Vrm_GetMainWndList(VrmWindow* windows, int capacity);
void Vrm_ArrangeMainWnds(bool tile, bool horizontal);
void Vrm_BroadcastMessage(uint32_t message, uint32_t value);
int Vrm_SetMutexEngaged(uint32_t activity, bool engaged);
bool Vrm_IsMutexEngaged(uint32_t activity);
int Vrm_HandleOtherNetworkLogin(int value);
// This instance's login state for the others' questions (0 not logged in).
void Vrm_SetNetworkState(int state);
int Vrm_GetNewDocCount(int value);
void Vrm_ClearFolderMRU();
void Vrm_SetFolderMRU(uint32_t item, const char* path);
// Non-zero when a folder was stored; the buffer always ends with a zero byte.
int Vrm_GetFolderMRU(uint32_t item, char* buffer, int size);
// Where this instance's help requests go; null for none (requests then fail).
void Vrm_SetHelpViewer(VrmHelpViewer* viewer);
// Non-zero when the help window of this instance shows the request.
int Vrm_RequestHelpTopic(const char* helpFile, const char* windowName, uint32_t command, uint64_t data,
                         VrmWindow mainWindow, uint32_t item);
bool Vrm_SetSoundVisible(bool visible);
bool Vrm_IsSoundVisible();
bool Vrm_SetHelperVisible(bool visible);
bool Vrm_IsHelperVisible();

uint32_t Vrm_GetMidiOut();
uint32_t Vrm_GetMidiIn();
uint32_t Vrm_GetMidiThru();
int Vrm_SetMidiOut(uint32_t device, uint32_t kind, uint32_t value);
int Vrm_SetMidiIn(uint32_t device, uint32_t value);
int Vrm_SetMidiThru(uint32_t device, uint32_t kind, uint32_t value);
void Vrm_SetTimerPeriod(uint32_t period);
uint32_t Vrm_GetMidiInCtrl();
// Non-zero when the text was written.
int Vrm_GetMidiCaps(char* buffer, int size, uint32_t device);
int Vrm_OutputBatch(uint16_t masterVolume, uint16_t reverb, const uint32_t* records, uint32_t bytes);
void Vrm_SendQwertyEvent(uint32_t message);
int Vrm_SetThruMode(uint32_t channel, uint32_t flags, uint32_t value);
// As Vrm_SetThruMode, each played key sounding as keyMap[key] (128 entries; 128: not played).
int Vrm_SetThruKeyMap(uint32_t channel, uint32_t flags, uint32_t value, const uint8_t* keyMap);
bool Vrm_IsThruOwner();
uint32_t Vrm_GetThruSetupEvent(int index);
void Vrm_SetThruSetupEvent(uint32_t event);
int Vrm_SetMidiHook(VrmWindow window, uint32_t statusMask);

int Vrm_StartStream(VrmWindow window, int32_t ticksPerQuarter, uint16_t tempo, uint16_t masterVolume, uint16_t reverb,
                    const uint32_t* records, uint32_t bytes, const uint32_t* second, uint32_t secondBytes,
                    uint32_t callerValue);
// Window 0: whether any instance's stream plays.
bool Vrm_IsStreamActive(VrmWindow window);
void Vrm_CancelStream(VrmWindow window);
int Vrm_PauseStream();
void Vrm_SetStreamMasterTempo(uint16_t tempo);
void Vrm_SetStreamMasterVolume(uint16_t volume);
int Vrm_StartRecord(VrmWindow window);
int Vrm_StartAudioMonitor(VrmWindow window, uint32_t a, uint32_t b, uint32_t c);
void Vrm_StopAudioMonitor();

// The sound service program: runs the service for the folder it is given until no instance
// has been connected for a while.
int Vrm_ServiceMain(int argc, char** argv);
