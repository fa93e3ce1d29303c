/*
 * Classifies a request by its command code alone; neither test sees the request's content or its
 * session.
 */
#include "server/core/RequestGate.h"

#include "data/RequestCode.h"

bool NeedsSessionToken(int code)
{
    // A code unknown here counts as needing a token.
    return code != REQ_LIST_USERS && code != REQ_LOGIN && code != REQ_RELOGIN;
}

bool NeedsDesignRight(int code)
{
    // Codes not listed fall to the default and need no design right, so a new administration code
    // must be added here.
    switch (code) {
    case REQ_DELETE_GROUP:
    case REQ_ADD_USER:
    case REQ_RENAME_USER:
    case REQ_DELETE_USER:
    case REQ_SET_GROUP_OPTIONS:
    case REQ_MOVE_USERS:
    case REQ_RESET_RIGHTS:
    case REQ_ADD_GROUP:
    case REQ_RENAME_GROUP:
    case REQ_SAVE_GROUP_RIGHTS:
    case REQ_EDIT_AUTO:
    case REQ_EDIT_MODEL_NODE:
    case REQ_EDIT_MSG:
    case REQ_EDIT_NAVIGATE:
    case REQ_EDIT_SQLCAL:
    case REQ_EDIT_TRIGGER:
    case REQ_DELETE_CONTROL_RULES:
    case REQ_SET_NODE_OBJECT:
    case REQ_CLEAR_DATABASE:
    case REQ_GET_DESIGN_BY_PATH:
    case REQ_SET_REPORT_HEIGHT:
        return true;
    default:
        return false;
    }
}
