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

-- The cellar's visits: its on_start list counts them; the shut hatch answers
-- with a drip only once one is counted.
cellar_visits = 0

function count_cellar_visit(scene)
    cellar_visits = cellar_visits + 1
end

function cellar_visited(scene)
    return cellar_visits > 0
end
