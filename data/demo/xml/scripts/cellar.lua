-- The cellar's pointer: the object named by the first parameter turns about
-- its centre (30, 6) towards the cursor; parameters 2 and 3 give a scene
-- point straight above that centre, where the pointer keeps its own angle.
class 'Pointer' (LuaScriptWrapper)

function Pointer:__init()
    LuaScriptWrapper.__init(self)
end

function Pointer:on_start()
    self:turn_to_cursor(self:param(1), 30, 6, tonumber(self:param(2)), tonumber(self:param(3)), 0, true)
end
