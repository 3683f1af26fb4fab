function test_unload ()
  % Threaded calls in both modes and of the solver, then the modules
  % unloaded, many times over: every reload gives the same bits, an
  % unloaded module leaves no mapping behind and, once both are gone, no
  % thread (each one's pool is stopped and joined as it goes), and system(),
  % which forks, works between and after.  In Octave `clear selvane`
  % unloads selvane.mex, `clear functions` both it and the solvers' engine
  % (private/cauchysolve.mex), and `clear mex` neither (it is MATLAB's way).
  rand ('seed', 31); randn ('seed', 31);
  p1 = draw_mode1 (300, 300, 300, 3);
  p0 = draw_mode0 (300, 300, 4);
  a1 = {1, 300, 300, p1.x, p1.y, p1.G, p1.B, 0, 300};
  a0 = {0, 300, 300, p0.x, p0.y, p0.G, p0.B, 1};
  [sx, sy, sG, sB] = cauchy_family ('separated', 300, 2);
  sb = crandn (300, 2);
  clears = {'clear selvane', 'clear mex', 'clear functions'};
  saved = getenv ('SELVANE_NUM_THREADS');
  unwind_protect
    setenv ('SELVANE_NUM_THREADS', '4');
    want1 = run_call (a1);
    want0 = run_call (a0);
    wantz = selvane_solve (sx, sy, sG, sB, sb);
    clear functions
    expect (mapped ('selvane.mex') == 0 && mapped ('cauchysolve.mex') == 0, ...
            'a module is still mapped after clear functions');
    alone = tasks ();                     % Octave's own threads
    for it = 1:60
      threads = {'2', '3', '4', '7'}{1 + mod (it, 4)};
      setenv ('SELVANE_NUM_THREADS', threads);
      expect (isequal (run_call (a1), want1), 'round %d: mode 1 on %s threads differs', it, threads);
      expect (isequal (run_call (a0), want0), 'round %d: mode 0 on %s threads differs', it, threads);
      expect (isequal (selvane_solve (sx, sy, sG, sB, sb), wantz), 'round %d: the solver on %s threads differs', ...
              it, threads);
      if (mod (it, 5) == 0)
        [status, out] = system ('echo forked');
        expect (status == 0 && strcmp (strtrim (out), 'forked'), 'round %d: system() failed', it);
      end
      how = clears{1 + mod (it, numel (clears))};
      eval (how);
      if (! strcmp (how, 'clear mex'))
        expect (mapped ('selvane.mex') == 0, 'round %d: selvane.mex is still mapped after %s', it, how);
      end
      if (strcmp (how, 'clear functions'))
        expect (mapped ('cauchysolve.mex') == 0, 'round %d: cauchysolve.mex is still mapped after %s', it, how);
        expect (tasks () <= alone, 'round %d: %d threads after %s, %d before any call', it, tasks (), how, alone);
      end
    end
    [status, out] = system ('echo forked');
    expect (status == 0 && strcmp (strtrim (out), 'forked'), 'system() after the last unload failed');
  unwind_protect_cleanup
    assign_env ('SELVANE_NUM_THREADS', saved);
  end_unwind_protect
  printf ('60 rounds of threaded calls and unloads: same results, no thread left behind\n');
end

function bits = run_call (args)
  out = cell (1, 5);
  [out{:}] = selvane (args{:});
  bits = cellfun (@(a) {typecast(real (a(:)), 'uint64'), typecast(imag (a(:)), 'uint64')}, out, ...
                  'UniformOutput', false);
end

function n = tasks ()
  n = numel (dir ('/proc/self/task')) - 2;
end

function n = mapped (name)
  n = numel (strfind (fileread ('/proc/self/maps'), name));
end
