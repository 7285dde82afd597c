/*
 * Raises windows by passing an activation token and a surface to the compositor. A token already
 * at hand is spent at once through ActivateWith; otherwise Activate asks for one and returns, and
 * TokenDone finishes the job when the compositor's answer is dispatched. Until then fRequests owns
 * the pending request. Surfaces are looked up by window id at each use, so a window that lost its
 * surface meanwhile is skipped.
 */
#include "display/wayland/WaylandActivation.h"

#include "display/WindowIdentity.h"
#include "display/wayland/WaylandConnection.h"

#include "xdg-activation-v1-client-protocol.h"

#include <algorithm>

namespace BPrivate {

WaylandActivation::WaylandActivation(WaylandConnection& connection,
	std::function<wl_surface*(int32)> surfaceFor) :
	fConnection(connection),
	fSurfaceFor(surfaceFor),
	fLaunchTokenUsed(false)
{
}


WaylandActivation::~WaylandActivation()
{
	// A Request does not destroy its token itself; doing it here also keeps a late done event from
	// reaching a freed Request.
	for (const std::unique_ptr<Request>& request : fRequests)
		xdg_activation_token_v1_destroy(request->token);
}


void
WaylandActivation::WindowMapped(int32 id)
{
	if (fLaunchTokenUsed || launch_activation_token().empty())
		return;
	fLaunchTokenUsed = true;
	ActivateWith(launch_activation_token(), id);
}


void
WaylandActivation::TokenHandedOver(const char* token)
{
	fHandedOver = token != NULL ? token : "";
}


void
WaylandActivation::Activate(int32 id, int32 focusedId, wl_seat* seat,
	uint32 serial)
{
	xdg_activation_v1* activation = fConnection.Activation();
	wl_surface* surface = fSurfaceFor(id);
	if (activation == NULL || surface == NULL)
		return;
	// A handed-over token serves one activation, and stays stored when the check above returns
	// first.
	if (!fHandedOver.empty()) {
		ActivateWith(fHandedOver, id);
		fHandedOver.clear();
	}
	// A compositor that prevents focus stealing (KWin, mutter) grants a
	// token only to the client that had the user's last act; sway grants
	// every one.
	std::unique_ptr<Request> request(new Request{this,
		xdg_activation_v1_get_activation_token(activation), id});
	static const xdg_activation_token_v1_listener listener = {
		&WaylandActivation::TokenDone};
	// The listener holds the bare Request pointer, which stays valid when the unique_ptr moves
	// into fRequests or the vector grows.
	xdg_activation_token_v1_add_listener(request->token, &listener,
		request.get());
	if (seat != NULL && serial != 0)
		xdg_activation_token_v1_set_serial(request->token, serial, seat);
	xdg_activation_token_v1_set_app_id(request->token, window_app_id().c_str());
	if (wl_surface* focused = fSurfaceFor(focusedId))
		xdg_activation_token_v1_set_surface(request->token, focused);
	xdg_activation_token_v1_commit(request->token);
	fRequests.push_back(std::move(request));
}


void
WaylandActivation::ActivateWith(const std::string& token, int32 id)
{
	xdg_activation_v1* activation = fConnection.Activation();
	wl_surface* surface = fSurfaceFor(id);
	if (activation != NULL && surface != NULL)
		xdg_activation_v1_activate(activation, token.c_str(), surface);
}


void
WaylandActivation::TokenDone(void* data, xdg_activation_token_v1* token,
	const char* name)
{
	Request* request = (Request*)data;
	WaylandActivation* self = request->activation;
	// The request is used before the erase below, which frees it.
	self->ActivateWith(name, request->id);
	xdg_activation_token_v1_destroy(token);
	auto found = std::find_if(self->fRequests.begin(), self->fRequests.end(),
		[request](const std::unique_ptr<Request>& candidate) {
			return candidate.get() == request;
		});
	if (found != self->fRequests.end())
		self->fRequests.erase(found);
}

} // namespace BPrivate
